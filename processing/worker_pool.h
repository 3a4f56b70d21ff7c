// The worker threads of a run, shared by every session's work queue (the pieces of its work
// items) and noise events (their clips): a fixed number of threads, started with the first job,
// taking the jobs in the order they were handed over from a queue of bounded length.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // threads: how many jobs run at once (at least 1); at most twice as many wait.
    explicit WorkerPool(unsigned threads);
    // Runs the jobs still waiting, then stops the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned size() const { return size_; }

    // Hands a job over; blocks while the queue is full. Always from the same thread, never from
    // a job (a worker waiting for room could wait for itself). Where the system gives no thread
    // the job runs here. A job must not throw; it starts with the floating-point environment its
    // thread started with, whatever the job before it set.
    void submit(std::function<void()> job);

private:
    void start();
    void workerLoop();
    static void runJob(std::function<void()>& job);

    const unsigned size_;
    // The submitting thread's: the threads, started with the first job, and who submits.
    bool started_ = false;
    std::thread::id submitter_;
    std::vector<std::thread> threads_;

    // mutex_ guards the ring of waiting jobs (slots_, head_, waiting_) and stopping_. jobReady_
    // wakes the workers, roomFree_ the submitter.
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable roomFree_;
    std::vector<std::function<void()>> slots_;
    size_t head_ = 0;
    size_t waiting_ = 0;
    bool stopping_ = false;
};
