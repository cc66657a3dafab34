// Internal: the guard of one connection's network link. ODBC offers no sound
// way to end a call that waits on a peer that stopped answering (a driver's
// own cancel and query timeout go through that same silent server), so the
// guard keeps the TCP sockets the driver opened while connecting and shuts
// them down when the call must end: on an interruption from another thread,
// or when nothing has arrived for longer than the silence limit. The waiting
// call then returns with the driver's error for a lost connection, which
// ErrorFor turns into the guard's own.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/odbc/error.h"

namespace odbc::detail {

// A socket of this process, known by its descriptor and its inode (the
// descriptor alone may since have been reused for something else).
struct Socket {
  int fd = -1;
  ino_t inode = 0;
};

// The TCP sockets of this process that `connect` opened (those open after it
// returned that were not before). The caller makes sure no other thread
// connects meanwhile.
std::vector<Socket> SocketsOpenedBy(const std::function<void()>& connect);

class LinkGuard {
 public:
  // A zero `silenceLimit` watches no silence (Interrupt still works).
  LinkGuard(std::string dataSource, std::vector<Socket> sockets,
            std::chrono::milliseconds silenceLimit);
  // Stops the watch; never raises.
  ~LinkGuard();
  LinkGuard(const LinkGuard&) = delete;
  LinkGuard& operator=(const LinkGuard&) = delete;

  // Around each call that may wait on the data source, on the thread that
  // uses the connection. Begin raises the guard's error when the link was
  // already broken (an interruption that came between two calls).
  void Begin();
  void End() noexcept;

  // Any thread: breaks the link now if a call waits, otherwise at the next
  // Begin.
  void Interrupt() noexcept;

  bool Broken() const;
  // The error to raise in place of the driver's error `e` for a broken link.
  Error ErrorFor(const Error& e) const;

 private:
  enum class Cause { kNone, kInterrupted, kSilent };

  void Watch();
  // With mutex_ held.
  void Break(Cause cause);
  Error OwnError() const;
  // When data last arrived on any of the sockets; `since` when it did not
  // since then (or the sockets do not say).
  std::chrono::steady_clock::time_point LastReceived(
      std::chrono::steady_clock::time_point since) const;

  const std::string dataSource_;
  const std::vector<Socket> sockets_;
  const std::chrono::milliseconds silenceLimit_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool inCall_ = false;
  bool interruptPending_ = false;
  std::chrono::steady_clock::time_point callStart_;
  Cause cause_ = Cause::kNone;
  std::thread watch_;
};

}  // namespace odbc::detail
