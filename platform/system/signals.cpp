/*
 * Blocks signals per thread and reads pending ones through a signalfd, so a loop can watch Fd()
 * and then Take() one signal per read.
 */
#include "platform/system/signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace sys {
namespace {

sigset_t SetOf(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) sigaddset(&set, signal);
  return set;
}

}  // namespace

void BlockSignals(std::initializer_list<int> signals) {
  const sigset_t set = SetOf(signals);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalDescriptor::SignalDescriptor(std::initializer_list<int> signals) {
  const sigset_t set = SetOf(signals);
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
}

SignalDescriptor::~SignalDescriptor() { close(fd_); }

int SignalDescriptor::Take() {
  signalfd_siginfo info{};
  for (;;) {
    const ssize_t n = read(fd_, &info, sizeof info);
    // Each read takes exactly one pending signal; the descriptor is non-blocking, so with none
    // pending the read fails and 0 is returned.
    if (n == static_cast<ssize_t>(sizeof info)) return static_cast<int>(info.ssi_signo);
    if (n < 0 && errno == EINTR) continue;
    return 0;
  }
}

}  // namespace sys
