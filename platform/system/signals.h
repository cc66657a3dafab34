// Signals taken as events of the main loop rather than as interruptions:
// blocked in every thread, then read from a descriptor that the loop
// watches. Libraries that install handlers of their own (the Firebird client
// does, for SIGINT and SIGTERM) then never see them.
#pragma once

#include <initializer_list>

namespace sys {

// Blocks the signals in the calling thread; every thread it starts later
// inherits the block. Call first thing in main, before any thread exists.
void BlockSignals(std::initializer_list<int> signals);

// A descriptor that becomes readable when one of the signals is pending for
// the process. The signals must be blocked in every thread (BlockSignals),
// or some thread may take them first.
class SignalDescriptor {
 public:
  // Raises std::system_error when the descriptor cannot be made.
  explicit SignalDescriptor(std::initializer_list<int> signals);
  ~SignalDescriptor();
  SignalDescriptor(const SignalDescriptor&) = delete;
  SignalDescriptor& operator=(const SignalDescriptor&) = delete;

  int Fd() const { return fd_; }
  // The next pending signal, taken; 0 when none is pending. Does not wait.
  int Take();

 private:
  int fd_ = -1;
};

}  // namespace sys
