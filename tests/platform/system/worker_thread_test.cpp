/*
 * Checks a worker that runs one task at a time off the calling thread: Start hands it a task,
 * Started reports one outstanding, Wait joins it and rethrows the task's exception once, and
 * WaitIdle waits without taking that outcome.
 */
#include "platform/system/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

TEST(WorkerThread, RunsEachTaskOnItsOwnThreadAndWaitGivesBackItsError) {
  sys::WorkerThread worker;
  worker.Wait();  // nothing started: nothing to wait for
  std::thread::id ranOn;
  int runs = 0;
  for (int i = 0; i < 3; ++i) {
    worker.Start([&] {
      ranOn = std::this_thread::get_id();
      ++runs;
    });
    EXPECT_TRUE(worker.Started());
    worker.Wait();
    EXPECT_FALSE(worker.Started());
  }
  EXPECT_EQ(runs, 3);
  // Every run overwrote ranOn, so the last one shows the tasks ran away from the test's thread.
  EXPECT_NE(ranOn, std::this_thread::get_id());

  worker.Start([] { throw std::runtime_error("no answer"); });
  worker.WaitIdle();  // keeps the outcome for Wait
  try {
    worker.Wait();
    ADD_FAILURE() << "the task's error was lost";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "no answer");
  }
  // The error went with its Wait: the next task starts clean.
  worker.Start([] {});
  EXPECT_NO_THROW(worker.Wait());
}

TEST(WorkerThread, EndingWaitsForTheTaskStillRunning) {
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  {
    sys::WorkerThread worker;
    worker.Start([&] {
      while (!release) std::this_thread::yield();
      finished = true;
      throw std::runtime_error("lost with the worker");
    });
    // The worker is destroyed here while its task may still spin; finished being true afterwards
    // shows destruction waited for it.
    release = true;
  }
  EXPECT_TRUE(finished);
}

}  // namespace
