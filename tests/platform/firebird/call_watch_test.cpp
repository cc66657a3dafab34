// The connection's operations take turns: an operation another thread
// begins while one runs waits until it has ended, nested ones included.
#include "platform/firebird/call_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(CallWatch, AnotherThreadsOperationWaitsForTheRunningOneToEnd) {
  fb::detail::CallWatch watch;
  std::atomic<bool> entered{false};
  std::optional<fb::detail::WatchedCall> outer;
  outer.emplace(&watch);
  std::thread other;
  {
    // A nested operation (a statement that starts its transaction) keeps
    // the turn: ending it hands nothing over.
    fb::detail::WatchedCall nested(&watch);
    other = std::thread([&] {
      fb::detail::WatchedCall call(&watch);
      entered = true;
    });
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(entered) << "the other thread's operation ran alongside";
  outer.reset();
  other.join();
  EXPECT_TRUE(entered);
  // And the turn comes back.
  fb::detail::WatchedCall again(&watch);
}

}  // namespace
