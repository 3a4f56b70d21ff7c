#include "processing/worker_pool.h"

#include <algorithm>
#include <cfenv>
#include <exception>

#include "platform/checks.h"

namespace {

// The pool whose job this thread runs, if any: a job must not submit to its own pool.
thread_local const WorkerPool* tRunningPool = nullptr;

} // namespace

WorkerPool::WorkerPool(unsigned threads) : size_(std::max(1U, threads)), slots_(2 * size_) {}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    jobReady_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void WorkerPool::runJob(std::function<void()>& job)
{
    std::fenv_t environment;
    std::fegetenv(&environment);
    job();
    job = nullptr;   // what it holds goes now, not when the slot is reused
    std::fesetenv(&environment);
}

// size_ threads, or as many as the system gives.
void WorkerPool::start()
{
    started_ = true;
    submitter_ = std::this_thread::get_id();
    try {
        threads_.reserve(size_);
        while (threads_.size() < size_)
            threads_.emplace_back(&WorkerPool::workerLoop, this);
    } catch (const std::exception&) {
        // No more threads (or none): the ones there are do the work.
    }
}

void WorkerPool::submit(std::function<void()> job)
{
    OB_CHECK(tRunningPool != this, "a job hands no job to its own pool");
    if (!started_)
        start();
    OB_CHECK(submitter_ == std::this_thread::get_id(), "one thread submits to a pool");
    if (threads_.empty()) {
        runJob(job);
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        roomFree_.wait(lock, [this] { return waiting_ < slots_.size(); });
        slots_[(head_ + waiting_) % slots_.size()] = std::move(job);
        ++waiting_;
    }
    jobReady_.notify_one();
}

void WorkerPool::workerLoop()
{
    tRunningPool = this;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            jobReady_.wait(lock, [this] { return stopping_ || waiting_ != 0; });
            if (waiting_ == 0)
                return;   // stopping, nothing left
            job = std::move(slots_[head_]);
            head_ = (head_ + 1) % slots_.size();
            --waiting_;
        }
        roomFree_.notify_one();
        runJob(job);
    }
}
