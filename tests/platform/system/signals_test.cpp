#include "platform/system/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace {

// A signal sent to the process while every thread blocks it waits, readable
// from the descriptor, whichever thread is running; a thread started after
// the block has it blocked too, so the default action (the end of this test
// program) never comes.
TEST(SignalDescriptor, TakesTheSignalsThatEveryThreadBlocks) {
  sys::BlockSignals({SIGUSR1, SIGUSR2});
  sys::SignalDescriptor signals({SIGUSR1, SIGUSR2});
  EXPECT_EQ(signals.Take(), 0);

  std::thread other([] { kill(getpid(), SIGUSR2); });
  other.join();
  kill(getpid(), SIGUSR1);
  pollfd entry{signals.Fd(), POLLIN, 0};
  ASSERT_EQ(poll(&entry, 1, 10'000), 1);
  EXPECT_EQ(signals.Take(), SIGUSR1);  // the lower number first
  EXPECT_EQ(signals.Take(), SIGUSR2);
  EXPECT_EQ(signals.Take(), 0);
}

}  // namespace
