// One thread of its own that runs one task at a time for the thread that
// owns it, so that the owner can go on with other work while the task waits
// (for a server's answer, say). The thread starts with the first task.
//
// The owner's thread only; the task runs on the worker thread, and what it
// raises comes back to the owner from Wait.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace sys {

class WorkerThread {
 public:
  WorkerThread() = default;
  // Waits for a task still running, whose error is then lost, and ends the
  // thread.
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs `task` on the worker thread. The task before must have been waited
  // for. Raises std::system_error when the thread cannot be started.
  void Start(std::function<void()> task);
  // A task has been started and not waited for yet.
  bool Started() const { return started_; }
  // Waits for the task started last and raises what it raised; nothing
  // when no task is started.
  void Wait();
  // Waits until the task started last has ended, keeping its outcome for
  // Wait.
  void WaitIdle();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::function<void()> task_;  // set while a task waits to run or runs
  std::exception_ptr error_;
  bool stopping_ = false;
  bool started_ = false;  // owner's own: Start not yet matched by Wait
  std::thread thread_;
};

}  // namespace sys
