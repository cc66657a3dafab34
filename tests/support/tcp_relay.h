// A TCP relay between a program under test and a server on this machine, for
// cutting or freezing their link at a point the test chooses. It listens on a
// loopback port the kernel picks and forwards every connection it accepts to
// the target, which must be a loopback address. Its own thread forwards; every
// method may be called from any thread, and none waits longer than a few
// seconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace testing_support {

// What has gone through a relay since it started.
struct RelayCounts {
  int accepted = 0;             // connections forwarded to the target
  int open = 0;                 // of them, still open
  std::int64_t toTarget = 0;    // bytes delivered to the target
  std::int64_t fromTarget = 0;  // bytes delivered back to the clients
  int triggered = 0;            // times a KillWhen or FreezeWhen trigger acted
};

enum class RelayWay { kToTarget, kFromTarget };

class TcpRelay {
 public:
  // `targetHost` is "localhost" or a numeric address in 127.0.0.0/8; anything
  // else is refused (std::invalid_argument).
  TcpRelay(const std::string& targetHost, int targetPort);
  ~TcpRelay();
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  // The loopback port clients connect to.
  int Port() const;

  // Resets every forwarded connection at once, as a server that died would,
  // and resets each new one as soon as it is accepted, until Resume(). On
  // return no forwarded connection is left open.
  void Kill();
  void Resume();

  // Keeps every connection open but forwards nothing either way (also on
  // connections accepted meanwhile), as a link whose peer stopped answering,
  // until Thaw(). On return nothing more is forwarded.
  void Freeze();
  void Thaw();

  // Arms a trigger, in place of any earlier one: the first time `text` passes
  // the relay going `way`, on any connection, everything before it is
  // delivered and then the relay kills (as Kill()) or freezes (as Freeze())
  // the link; a frozen link delivers the text and what follows once thawed.
  // For a cut at a known point of a conversation: a query's text on its way
  // to the server, or a value inside the answer.
  void KillWhen(RelayWay way, const std::string& text);
  void FreezeWhen(RelayWay way, const std::string& text);

  RelayCounts Counts() const;
  // Waits until `done` holds for the counts or `limit` has passed; says
  // whether it held.
  bool WaitUntil(const std::function<bool(const RelayCounts&)>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
