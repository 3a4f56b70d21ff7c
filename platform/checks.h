// Rules of the threaded code that stay checked in every build: a broken one ends the program at
// once with where and what, instead of a wrong file later. assert is off under NDEBUG, these are not.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

// Says "Broken rule at <file>:<line> - <rule>" on standard error and aborts.
[[noreturn]] void ruleBroken(const char* file, int line, const char* rule);

#define OB_CHECK(condition, rule)                                                                                      \
    do {                                                                                                               \
        if (!(condition)) [[unlikely]]                                                                                 \
            ruleBroken(__FILE__, __LINE__, rule);                                                                      \
    } while (0)

// A mutex that knows which thread holds it, so a function whose caller must hold it can check
// that it does (assertHeld). Usable with std::lock_guard and std::unique_lock.
class CheckedMutex {
public:
    void lock()
    {
        mutex_.lock();
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void unlock()
    {
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }
    // Only the holder can see its own id here: another thread's store never makes it equal.
    bool heldHere() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
};

#define OB_CHECK_HELD(mutex) OB_CHECK((mutex).heldHere(), "caller holds " #mutex)
