#include "tests/support/tcp_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace testing_support {
namespace {

// Longest a control call waits for the relay's thread to act on it.
constexpr auto kControlLimit = std::chrono::seconds(10);
// Longest a connection to the target may take to be made.
constexpr int kConnectLimitMs = 5000;
// The relay's thread looks at its controls at least this often even when no
// wake-up reaches it.
constexpr int kPollLimitMs = 1000;
constexpr std::size_t kChunk = 64 * 1024;

[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

in_addr LoopbackAddress(const std::string& host) {
  in_addr address{};
  const std::string numeric = host == "localhost" ? "127.0.0.1" : host;
  if (inet_pton(AF_INET, numeric.c_str(), &address) != 1 || (ntohl(address.s_addr) >> 24) != 127) {
    throw std::invalid_argument("TcpRelay forwards to loopback only, not to " + host);
  }
  return address;
}

// Closes with a reset instead of an orderly end, as a dying peer does.
void CloseWithReset(int fd) {
  linger reset{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(fd);
}

// A non-blocking connection to `target`, or -1 when none could be made in time.
int ConnectTo(const sockaddr_in& target) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) return fd;
  if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    if (poll(&p, 1, kConnectLimitMs) == 1 &&
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
      return fd;
    }
  }
  close(fd);
  return -1;
}

// One direction of a forwarded connection: bytes read from `from` wait in
// `pending` until written to `to`.
struct Direction {
  RelayWay way = RelayWay::kToTarget;
  int from = -1;
  int to = -1;
  std::vector<char> pending;
  std::size_t written = 0;  // of `pending`
  // Where the armed trigger's text begins in `pending`: nothing from there on
  // is written before the trigger has acted.
  std::size_t stopAt = std::string::npos;
  std::string tail;    // the last bytes read before `pending`, for a text read in two parts
  bool ended = false;  // `from` has ended its sending; `to` was told once drained
  bool shutDown = false;
};

struct Connection {
  int client = -1;
  int target = -1;
  std::array<Direction, 2> ways;  // [0] client to target, [1] target to client
  bool failed = false;
};

}  // namespace

struct TcpRelay::Impl {
  sockaddr_in target{};
  int listener = -1;
  int port = 0;
  std::array<int, 2> wake{-1, -1};
  std::thread thread;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  // Guarded by `mutex`.
  bool stop = false;
  bool killed = false;
  bool frozen = false;
  std::uint64_t requested = 0;  // control calls made
  std::uint64_t applied = 0;    // control calls the thread has acted on
  RelayCounts counts;
  struct Trigger {
    bool armed = false;
    bool kill = false;  // otherwise freeze
    RelayWay way = RelayWay::kToTarget;
    std::string text;
  } trigger;

  // The thread's own.
  std::list<Connection> connections;
  Trigger armed;       // a copy of `trigger`
  bool fired = false;  // the trigger acted during this round of poll

  void Control(const std::function<void()>& change) {
    std::unique_lock lock(mutex);
    change();
    const std::uint64_t mine = ++requested;
    Wake();
    if (!changed.wait_for(lock, kControlLimit, [&] { return applied >= mine; })) {
      throw std::runtime_error("TcpRelay: its thread did not act on a control in time");
    }
  }

  void Wake() const {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(wake[1], &byte, 1);
  }

  void Run() {
    for (;;) {
      bool isKilled = false;
      bool isFrozen = false;
      std::uint64_t seen = 0;
      {
        std::lock_guard lock(mutex);
        if (stop) break;
        isKilled = killed;
        isFrozen = frozen;
        seen = requested;
        armed = trigger;
      }
      if (isKilled) CloseAll();
      Publish(seen);
      PollOnce(isKilled, isFrozen);
    }
    for (Connection& c : connections) Close(c);
    connections.clear();
  }

  // Tells the controls what the thread has acted on, with the counts of now.
  void Publish(std::uint64_t seen) {
    std::lock_guard lock(mutex);
    applied = seen;
    counts.open = static_cast<int>(connections.size());
    changed.notify_all();
  }

  void PollOnce(bool isKilled, bool isFrozen) {
    std::vector<pollfd> fds{{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
    // For each entry after the first two: its connection and direction.
    std::vector<std::pair<Connection*, Direction*>> owners;
    if (!isFrozen) {
      for (Connection& c : connections) {
        for (Direction& way : c.ways) {
          if (way.written < Limit(way)) {
            fds.push_back({way.to, POLLOUT, 0});
          } else if (!way.ended) {
            fds.push_back({way.from, POLLIN, 0});
          } else {
            continue;
          }
          owners.emplace_back(&c, &way);
        }
      }
    }
    if (poll(fds.data(), fds.size(), kPollLimitMs) < 0) {
      if (errno == EINTR) return;
      ThrowErrno("poll");
    }
    if (fds[0].revents != 0) {
      char drain[64];
      while (read(wake[0], drain, sizeof drain) > 0) {
      }
    }
    fired = false;
    for (std::size_t i = 0; i < owners.size() && !fired; ++i) {
      if (fds[i + 2].revents != 0) Move(*owners[i].first, *owners[i].second);
    }
    if (fired && armed.kill) CloseAll();
    if (fds[1].revents & POLLIN) Accept(isKilled);
    Reap();
  }

  // A frozen relay still accepts: it forwards nothing on the new connection yet.
  void Accept(bool isKilled) {
    const int client = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) return;
    if (isKilled) {
      CloseWithReset(client);
      return;
    }
    const int upstream = ConnectTo(target);
    if (upstream < 0) {
      CloseWithReset(client);
      return;
    }
    Connection& c = connections.emplace_back();
    c.client = client;
    c.target = upstream;
    c.ways[0].way = RelayWay::kToTarget;
    c.ways[1].way = RelayWay::kFromTarget;
    c.ways[0].from = client;
    c.ways[0].to = upstream;
    c.ways[1].from = upstream;
    c.ways[1].to = client;
    std::lock_guard lock(mutex);
    ++counts.accepted;
    counts.open = static_cast<int>(connections.size());
    changed.notify_all();
  }

  static std::size_t Limit(const Direction& way) {
    return std::min(way.pending.size(), way.stopAt);
  }

  void Move(Connection& c, Direction& way) {
    if (way.written < Limit(way)) {
      const ssize_t n =
          send(way.to, way.pending.data() + way.written, Limit(way) - way.written, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) c.failed = true;
        return;
      }
      way.written += static_cast<std::size_t>(n);
      {
        std::lock_guard lock(mutex);
        (&way == &c.ways[0] ? counts.toTarget : counts.fromTarget) += n;
        changed.notify_all();
      }
      if (way.written == way.stopAt) {
        Fire(way);
      } else if (way.written == way.pending.size()) {
        way.pending.clear();
        way.written = 0;
        if (way.ended) EndSending(way);
      }
      return;
    }
    way.pending.resize(kChunk);
    const ssize_t n = recv(way.from, way.pending.data(), kChunk, 0);
    if (n > 0) {
      way.pending.resize(static_cast<std::size_t>(n));
      Look(way);
      return;
    }
    way.pending.clear();
    if (n == 0) {
      way.ended = true;
      EndSending(way);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      c.failed = true;
    }
  }

  // Looks for the armed trigger's text in what was just read.
  void Look(Direction& way) {
    if (!armed.armed || armed.way != way.way) return;
    const std::string_view read(way.pending.data(), way.pending.size());
    const std::string seen = way.tail + std::string(read);
    const std::size_t at = seen.find(armed.text);
    if (at != std::string::npos) {
      way.stopAt = at < way.tail.size() ? 0 : at - way.tail.size();
      if (way.stopAt == 0) Fire(way);
    }
    const std::size_t keep = std::min(seen.size(), armed.text.size() - 1);
    way.tail = seen.substr(seen.size() - keep);
  }

  // The trigger acts, as Kill() or Freeze() would, once.
  void Fire(Direction& way) {
    way.stopAt = std::string::npos;
    std::lock_guard lock(mutex);
    (armed.kill ? killed : frozen) = true;
    trigger.armed = armed.armed = false;
    ++counts.triggered;
    fired = true;
    changed.notify_all();
  }

  static void EndSending(Direction& way) {
    if (!way.shutDown) shutdown(way.to, SHUT_WR);
    way.shutDown = true;
  }

  // Drops the connections that failed or that both sides have ended.
  void Reap() {
    const std::size_t before = connections.size();
    connections.remove_if([](Connection& c) {
      const bool ended = c.ways[0].shutDown && c.ways[1].shutDown;
      // Both sides ended in order: what the kernel still holds must reach them.
      if (ended && !c.failed) {
        close(c.client);
        close(c.target);
      } else if (c.failed) {
        Close(c);
      }
      const bool done = c.failed || ended;
      return done;
    });
    if (connections.size() != before) {
      std::lock_guard lock(mutex);
      counts.open = static_cast<int>(connections.size());
      changed.notify_all();
    }
  }

  void CloseAll() {
    for (Connection& c : connections) Close(c);
    connections.clear();
    std::lock_guard lock(mutex);
    counts.open = 0;
    changed.notify_all();
  }

  static void Close(Connection& c) {
    CloseWithReset(c.client);
    CloseWithReset(c.target);
  }
};

TcpRelay::TcpRelay(const std::string& targetHost, int targetPort) : impl_(new Impl) {
  impl_->target.sin_family = AF_INET;
  impl_->target.sin_addr = LoopbackAddress(targetHost);
  impl_->target.sin_port = htons(static_cast<std::uint16_t>(targetPort));

  impl_->listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (impl_->listener < 0) ThrowErrno("socket");
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  local.sin_port = 0;
  socklen_t length = sizeof local;
  if (bind(impl_->listener, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0 ||
      listen(impl_->listener, 64) < 0 ||
      getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&local), &length) < 0) {
    const int error = errno;
    close(impl_->listener);
    errno = error;
    ThrowErrno("TcpRelay listen");
  }
  impl_->port = ntohs(local.sin_port);
  if (pipe2(impl_->wake.data(), O_NONBLOCK | O_CLOEXEC) < 0) {
    close(impl_->listener);
    ThrowErrno("pipe2");
  }
  impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

TcpRelay::~TcpRelay() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stop = true;
  }
  impl_->Wake();
  impl_->thread.join();
  close(impl_->listener);
  close(impl_->wake[0]);
  close(impl_->wake[1]);
}

int TcpRelay::Port() const { return impl_->port; }

void TcpRelay::Kill() {
  impl_->Control([this] { impl_->killed = true; });
}

void TcpRelay::Resume() {
  impl_->Control([this] { impl_->killed = false; });
}

void TcpRelay::Freeze() {
  impl_->Control([this] { impl_->frozen = true; });
}

void TcpRelay::Thaw() {
  impl_->Control([this] { impl_->frozen = false; });
}

void TcpRelay::KillWhen(RelayWay way, const std::string& text) {
  if (text.empty()) throw std::invalid_argument("TcpRelay::KillWhen: an empty text");
  impl_->Control([&] { impl_->trigger = {true, true, way, text}; });
}

void TcpRelay::FreezeWhen(RelayWay way, const std::string& text) {
  if (text.empty()) throw std::invalid_argument("TcpRelay::FreezeWhen: an empty text");
  impl_->Control([&] { impl_->trigger = {true, false, way, text}; });
}

RelayCounts TcpRelay::Counts() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->counts;
}

bool TcpRelay::WaitUntil(const std::function<bool(const RelayCounts&)>& done,
                         std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, limit, [&] { return done(impl_->counts); });
}

}  // namespace testing_support
