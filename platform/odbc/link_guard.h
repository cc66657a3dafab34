// Internal: the guard of one connection's network link. ODBC offers no sound
// way to end a call that waits on a peer that stopped answering (a driver's
// own cancel and query timeout go through that same silent server), so the
// guard holds duplicates of the TCP sockets the driver opened while
// connecting and shuts them down when the call must end: on an interruption
// from another thread, or when nothing has arrived for longer than the
// silence limit. The waiting call then returns with the driver's error for a
// lost connection, which ErrorFor turns into the guard's own. Its own
// duplicates keep the guard off the driver's descriptors, which the driver
// closes (and the process may reuse) whenever it sees the link fail.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/odbc/error.h"

namespace odbc::detail {

// A descriptor of this layer's own, closed with the object.
class OwnDescriptor {
 public:
  explicit OwnDescriptor(int fd) : fd_(fd) {}
  ~OwnDescriptor();
  OwnDescriptor(OwnDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  OwnDescriptor& operator=(OwnDescriptor&&) = delete;
  OwnDescriptor(const OwnDescriptor&) = delete;
  OwnDescriptor& operator=(const OwnDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Duplicates of the TCP sockets of this process that `connect` opened (those
// open after it returned that were not before). The caller makes sure no
// other thread connects meanwhile.
std::vector<OwnDescriptor> SocketsOpenedBy(const std::function<void()>& connect);

class LinkGuard {
 public:
  // A zero `silenceLimit` watches no silence (Interrupt still works). The
  // guard is destroyed after the driver has disconnected: the sockets close
  // with it.
  LinkGuard(std::string dataSource, std::vector<OwnDescriptor> sockets,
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
  const std::vector<OwnDescriptor> sockets_;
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
