/*
 * Runs each task handed to Start on one worker thread, started by the first call. Start stores the
 * task under the mutex and signals wake_. Run executes it unlocked, records any exception, clears
 * task_ and signals done_, on which Wait, WaitIdle and the destructor block.
 */
#include "platform/system/worker_thread.h"

#include <utility>

namespace sys {

WorkerThread::~WorkerThread() {
  {
    std::unique_lock lock(mutex_);
    // Waiting until task_ is empty before setting stopping_ lets a pending task finish rather than
    // be abandoned.
    done_.wait(lock, [this] { return !task_; });
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void WorkerThread::Start(std::function<void()> task) {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  {
    std::lock_guard lock(mutex_);
    task_ = std::move(task);
    error_ = nullptr;
  }
  started_ = true;
  wake_.notify_one();
}

void WorkerThread::Wait() {
  if (!started_) return;
  started_ = false;
  std::exception_ptr error;
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !task_; });
    error = std::exchange(error_, nullptr);
  }
  if (error) std::rethrow_exception(error);
}

void WorkerThread::WaitIdle() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return !task_; });
}

void WorkerThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || task_; });
    if (!task_) return;
    lock.unlock();
    std::exception_ptr error;
    try {
      task_();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    // Both are set under the lock before done_ fires, so Wait sees this task's outcome.
    error_ = error;
    task_ = nullptr;
    done_.notify_all();
  }
}

}  // namespace sys
