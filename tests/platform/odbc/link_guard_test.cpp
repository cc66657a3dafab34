// Bounded waits on an ODBC data source whose link stops answering: the real
// PostgreSQL server through psqlODBC, reached through a TCP relay that the
// test freezes (the peer keeps the connection open and says nothing more).
// The relay works in a child process: the connection under test lives in
// this one, and its guard must find the driver's sockets only.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"
#include "platform/odbc/query.h"
#include "tests/platform/odbc/pg_test_db.h"
#include "tests/support/tcp_relay.h"

namespace {

using testing_support::PgTestDb;
using testing_support::RelayCounts;
using testing_support::RelayWay;
using testing_support::TcpRelay;

// A TcpRelay to the local PostgreSQL server in a child process, driven by
// one-line commands over a socket pair; every answer is awaited at most
// 70 s.
class ForkedRelay {
 public:
  ForkedRelay() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      Serve(ends[1]);
      _exit(0);
    }
    close(ends[1]);
    fd_ = ends[0];
    timeval limit{70, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    port_ = std::stoi(Ask("port"));
  }
  ~ForkedRelay() {
    Ask("quit");
    close(fd_);
    waitpid(pid_, nullptr, 0);
  }
  ForkedRelay(const ForkedRelay&) = delete;
  ForkedRelay& operator=(const ForkedRelay&) = delete;

  int Port() const { return port_; }
  void Freeze() { Ask("freeze"); }
  void Thaw() { Ask("thaw"); }
  // Freezes the link once `text` is on its way to the server.
  void FreezeWhenSent(const std::string& text) { Ask("freeze-when " + text); }
  int Triggered() { return std::stoi(Ask("triggered")); }
  // Waits until the trigger has acted `count` times in all.
  bool WaitTriggered(int count) { return Ask("wait-triggered " + std::to_string(count)) == "1"; }

 private:
  static void Serve(int fd) {
    TcpRelay relay("127.0.0.1", 5432);
    for (std::string command; ReadLine(fd, command);) {
      const std::string argument = command.substr(command.find(' ') + 1);
      std::string answer = "ok";
      if (command == "port") {
        answer = std::to_string(relay.Port());
      } else if (command == "freeze") {
        relay.Freeze();
      } else if (command == "thaw") {
        relay.Thaw();
      } else if (command.rfind("freeze-when ", 0) == 0) {
        relay.FreezeWhen(RelayWay::kToTarget, argument);
      } else if (command == "triggered") {
        answer = std::to_string(relay.Counts().triggered);
      } else if (command.rfind("wait-triggered ", 0) == 0) {
        const int count = std::stoi(argument);
        answer =
            relay.WaitUntil([&](const RelayCounts& n) { return n.triggered >= count; }) ? "1" : "0";
      }
      WriteLine(fd, answer);
      if (command == "quit") return;
    }
  }
  static bool ReadLine(int fd, std::string& line) {
    line.clear();
    for (char c; read(fd, &c, 1) == 1;) {
      if (c == '\n') return true;
      line += c;
    }
    return false;
  }
  static void WriteLine(int fd, const std::string& line) {
    const std::string out = line + "\n";
    if (write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) std::abort();
  }
  std::string Ask(const std::string& command) {
    WriteLine(fd_, command);
    std::string answer;
    if (!ReadLine(fd_, answer)) {
      ADD_FAILURE() << "the relay did not answer " << command;
      std::_Exit(1);
    }
    return answer;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  int port_ = 0;
};

// The query the tests wait on; its text tells the relay where to freeze.
constexpr const char* kZapytanie = "SELECT n FROM liczby ORDER BY n";

// Runs `call` and returns the odbc::Error it raised (SQLSTATE and text), or
// "" when it raised none. A call still waiting after a minute is a hang:
// the test program ends there, as nothing else could end that call.
std::string ErrorOf(const std::function<void()>& call) {
  auto done = std::async(std::launch::async, [&]() -> std::string {
    try {
      call();
    } catch (const odbc::Error& e) {
      return e.SqlState() + " " + e.what();
    }
    return "";
  });
  if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the call still waits after 60 s";
    std::_Exit(1);
  }
  return done.get();
}

class LinkGuardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = PgTestDb::Create(
              "CREATE TABLE liczby (n int); "
              "INSERT INTO liczby SELECT generate_series(1, 1000);")
              .release();
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  // A connection through the relay, reading whole results as the Subiekt GT
  // stand-in does.
  std::unique_ptr<odbc::Connection> Connection(std::chrono::seconds silenceLimit,
                                               std::chrono::seconds loginLimit = {}) {
    const std::string dsn = "pg_relay_" + std::to_string(relay_.Port());
    {
      std::ofstream ini(std::getenv("ODBCINI"), std::ios::app);
      ini << "\n[" << dsn
          << "]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" << relay_.Port()
          << "\nDatabase=" << db_->User() << "\nUseDeclareFetch=0\n";
    }
    auto c = std::make_unique<odbc::Connection>();
    c->dataSource = dsn;
    c->params = db_->LoginParams();
    c->silenceLimit = silenceLimit;
    c->loginLimit = loginLimit;
    return c;
  }

  // Opens `q` in the background once the relay is set to freeze on its way
  // to the server, and waits until it has frozen there: the open then waits
  // on a server that says nothing.
  std::future<std::string> OpenFrozen(odbc::Query& q) {
    relay_.FreezeWhenSent(kZapytanie);
    const int before = relay_.Triggered();
    auto open = std::async(std::launch::async, [&q] { return ErrorOf([&q] { q.Open(); }); });
    EXPECT_TRUE(relay_.WaitTriggered(before + 1));
    return open;
  }

  static PgTestDb* db_;
  ForkedRelay relay_;
};

PgTestDb* LinkGuardTest::db_ = nullptr;

TEST_F(LinkGuardTest, ACallThatHearsNothingForTheSilenceLimitGivesTheConnectionUp) {
  auto c = Connection(std::chrono::seconds(2));
  c->Open();
  odbc::Query zywe(c.get());
  zywe.SetSqlText("SELECT COUNT(*) FROM liczby");
  ASSERT_EQ(ErrorOf([&] { zywe.Open(); }), "");  // through a live link
  odbc::Query q(c.get());
  q.SetSqlText(kZapytanie);
  const std::string error = OpenFrozen(q).get();
  EXPECT_EQ(error.rfind("HYT01 No answer from data source '" + c->dataSource +
                            "' for 2 s; the connection was given up\n",
                        0),
            0u)
      << error;
  // Given up for good: the next call fails at once, even with the link back.
  relay_.Thaw();
  EXPECT_EQ(ErrorOf([&] { q.Open(); }).rfind("HYT01 ", 0), 0u);
  // A new connection works.
  c->Close();
  c->Open();
  EXPECT_EQ(ErrorOf([&] { q.Open(); }), "");
  EXPECT_EQ(q.FetchAll(), 1000);
}

TEST_F(LinkGuardTest, InterruptEndsACallWaitingOnASilentLink) {
  auto c = Connection({});  // no silence limit: only the interruption ends the wait
  c->Open();
  odbc::Query q(c.get());
  q.SetSqlText(kZapytanie);
  auto open = OpenFrozen(q);
  c->Interrupt();
  const std::string error = open.get();
  EXPECT_EQ(
      error.rfind("HY008 The call to data source '" + c->dataSource + "' was interrupted\n", 0), 0u)
      << error;
}

TEST_F(LinkGuardTest, InterruptBetweenCallsEndsTheNextOneUntilTheConnectionIsReopened) {
  auto c = Connection(std::chrono::seconds(60));
  c->Open();
  odbc::Query q(c.get());
  q.SetSqlText(kZapytanie);
  c->Interrupt();
  EXPECT_EQ(ErrorOf([&] { q.Open(); }),
            "HY008 The call to data source '" + c->dataSource + "' was interrupted");
  c->Close();
  c->Open();
  EXPECT_EQ(ErrorOf([&] { q.Open(); }), "");
  EXPECT_EQ(q.FetchAll(), 1000);
}

TEST_F(LinkGuardTest, ALoginThatHearsNothingFailsAfterTheLoginLimit) {
  auto c = Connection({}, std::chrono::seconds(2));
  relay_.Freeze();
  const std::string error = ErrorOf([&] { c->Open(); });
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(c->Connected());
  relay_.Thaw();
}

}  // namespace
