/*
 * Tests a message layer in which windows live in other processes, found by caption and reached by
 * SendMessage, which waits for the handler's result, or by PostMessage, which does not. Receiver
 * forks a child that runs a MessageLoop with one Window and sends its handle back through a pipe;
 * the handler's observations come back through a second pipe via Report, and the child's stderr,
 * where the layer logs, through a third. MessagesTest points SOLVO_WINDOWS_DIR at a fresh
 * temporary directory before each test, and forked children inherit it, so both sides use the same
 * socket and caption files.
 */
#include "platform/window/messages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/window/wire.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks in a quarantine (256 MiB by default)
// before they can be used again, so texts that were freed would look kept to
// the test that measures it. A small quarantine still catches a use of what
// was freed just before.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Upper bound for calls that must return without waiting out a handler or a timeout, well below
// the 3 s and 60 s that waiting would cost.
constexpr auto kDidNotWait = 1s;

// Runs f once on the calling thread and measures it on the steady clock, so wall-clock changes
// cannot skew the result.
template <typename F>
Clock::duration Elapsed(F&& f) {
  const auto start = Clock::now();
  f();
  return Clock::now() - start;
}

// In a receiver's process: where Report() writes.
int g_reportFd = -1;

// Tells the test process what a receiver's handler saw, one line at a time.
void Report(const std::string& line) {
  // Line and newline go out in one write, so NextReport can split on newlines; a failed write ends
  // the child at once with status 3.
  const std::string withNewline = line + "\n";
  if (write(g_reportFd, withNewline.data(), withNewline.size()) < 0) _exit(3);
}

// A window served by a child process's message loop, so that every message
// crosses a process boundary. The child's stderr is kept for the test.
class Receiver {
 public:
  using Handler = std::function<std::int64_t(const win::Message&)>;

  // Pipe ready carries the window's handle to the parent, report carries Report lines, errors
  // carries the child's stderr; all are close-on-exec.
  Receiver(const std::string& caption, Handler handler) {
    int ready[2];
    int report[2];
    int errors[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0 ||
        pipe2(errors, O_CLOEXEC) != 0) {
      throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    // After the fork each side closes the ends it does not use, so the parent's reads see
    // end-of-file once the child is gone.
    pid_ = fork();
    if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (pid_ == 0) {
      close(ready[0]);
      close(report[0]);
      close(errors[0]);
      // The layer's log lines written to stderr now reach Errors() in the parent.
      dup2(errors[1], STDERR_FILENO);
      g_reportFd = report[1];
      win::Handle handle = 0;
      try {
        win::MessageLoop loop;
        win::Window window(loop, caption, std::move(handler));
        handle = window.GetHandle();
        // The handle is sent before Run, so the parent's blocking read returns as soon as the
        // window exists, not when the loop ends.
        if (write(ready[1], &handle, sizeof handle) != sizeof handle) _exit(2);
        loop.Run();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "receiver failed: %s\n", e.what());
        // If the window was never made, a zero handle is still written so the parent's read
        // returns and handle() reports 0; once a real handle was sent nothing more is written.
        if (handle == 0 && write(ready[1], &handle, sizeof handle) < 0) _exit(2);
      }
      // _exit, so the child runs none of the atexit handlers or static destructors inherited from
      // the test process.
      _exit(0);
    }
    close(ready[1]);
    close(report[1]);
    close(errors[1]);
    reportFd_ = report[0];
    errorsFd_ = errors[0];
    // Non-blocking, so Errors() returns what has arrived so far instead of waiting for the child
    // to close stderr.
    fcntl(errorsFd_, F_SETFL, O_NONBLOCK);
    // Blocks until the child answers; a short read, such as end-of-file when the child died first,
    // leaves handle_ at 0, which tests check with ASSERT_NE.
    if (read(ready[0], &handle_, sizeof handle_) != sizeof handle_) handle_ = 0;
    close(ready[0]);
  }
  ~Receiver() {
    // The child is killed and reaped before the parent's pipe ends are closed.
    Kill();
    close(reportFd_);
    close(errorsFd_);
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  win::Handle handle() const { return handle_; }

  // Ends the process the hard way: its window has no chance to clean up.
  void Kill() {
    // pid_ is -1 after a Kill, so the destructor's call after a test's own Kill does nothing.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Reaped before returning, so anything sent after Kill meets a process that has already ended.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // The next line the handler reported; "" when none came within `bound`.
  std::string NextReport(std::chrono::milliseconds bound = 10s) {
    const auto deadline = Clock::now() + bound;
    for (;;) {
      // One read can bring several lines, e.g. "1 posted\n2 sent\n"; buffered lines are handed out
      // before reading again.
      if (const auto newline = reports_.find('\n'); newline != std::string::npos) {
        std::string line = reports_.substr(0, newline);
        reports_.erase(0, newline + 1);
        return line;
      }
      // Remaining time is recomputed each pass so partial reads together never exceed bound; a
      // negative remainder becomes 0 and poll returns at once, which is how NextReport(0ms) checks
      // for a line already written.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd entry{reportFd_, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) return "";
      char chunk[4096];
      const ssize_t n = read(reportFd_, chunk, sizeof chunk);
      // 0 means the child closed the pipe by ending; it is answered like a timeout.
      if (n <= 0) return "";
      reports_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // What the child has written to stderr since the last call.
  std::string Errors() {
    std::string text;
    char chunk[4096];
    ssize_t n;
    // Stops when the non-blocking pipe is empty (-1) or closed (0).
    while ((n = read(errorsFd_, chunk, sizeof chunk)) > 0)
      text.append(chunk, static_cast<std::size_t>(n));
    return text;
  }

 private:
  // -1 once killed; handle_ is 0 when the child never reported a window.
  pid_t pid_ = -1;
  win::Handle handle_ = 0;
  int reportFd_ = -1;
  int errorsFd_ = -1;
  // Bytes read from the report pipe but not yet returned as a line.
  std::string reports_;
};

// Every test gets its own window directory, so that tests may run in parallel.
class MessagesTest : public ::testing::Test {
 protected:
  // The window directory is a subdirectory that does not exist yet, so the layer itself has to
  // create it.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "messages_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    dir_ = root_ / "windows";
    // Set before any Receiver forks, so children inherit it through their environment.
    setenv("SOLVO_WINDOWS_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SOLVO_WINDOWS_DIR");
    fs::remove_all(root_);
  }

  // The names the layer is expected to use, e.g. handle 7 gives 7.sock and 7.caption.
  fs::path SocketPath(win::Handle handle) const {
    return dir_ / (std::to_string(handle) + ".sock");
  }
  fs::path CaptionPath(win::Handle handle) const {
    return dir_ / (std::to_string(handle) + ".caption");
  }

  // A connection to the window's socket that bypasses the layer.
  int RawConnect(win::Handle handle) const {
    // A raw socket lets tests send partial or malformed frames that SendMessage never produces.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most one byte less than sun_path keeps the zeroed last byte as terminator.
    std::strncpy(address.sun_path, SocketPath(handle).c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
  }

  fs::path root_;
  fs::path dir_;
};

// Answers wParam + lParam, so a correct result shows both values crossed intact.
std::int64_t Sum(const win::Message& m) { return m.wParam + m.lParam; }

// Each case points SOLVO_WINDOWS_DIR at a prepared path with a trailing slash; WindowDirectory
// must either return the path without the slash, as a mode 0700 directory, or throw a system_error
// naming the path and the reason.
TEST_F(MessagesTest, DirectoryIsCreatedPrivateAndRefusedWhenOthersCouldReachIt) {
  const bool root = geteuid() == 0;
  const struct {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {"missing", [](const fs::path&) {}, nullptr},
      {"missing/with/parents", [](const fs::path&) {}, nullptr},
      {"strict",
       [](const fs::path& p) {
         // Accepted although it was 0500: the check after the call expects 0700, so owner bits are
         // added while nothing is given to others.
         fs::create_directory(p);
         chmod(p.c_str(), 0500);
       },
       nullptr},
      {"loose",
       [](const fs::path& p) {
         // Any group or other bit refuses the directory, for 0755, 0730 and 0701 alike, and the
         // message shows the mode found.
         fs::create_directory(p);
         chmod(p.c_str(), 0755);
       },
       "is open to other users (mode 0755"},
      {"group",
       [](const fs::path& p) {
         fs::create_directory(p);
         chmod(p.c_str(), 0730);
       },
       "is open to other users (mode 0730"},
      {"others",
       [](const fs::path& p) {
         fs::create_directory(p);
         chmod(p.c_str(), 0701);
       },
       "is open to other users (mode 0701"},
      // Only root can give a directory away; for anybody else the case is
      // the "missing" one again.
      {"foreign",
       [root](const fs::path& p) {
         if (!root) return;
         fs::create_directory(p);
         chmod(p.c_str(), 0700);
         ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
       },
       root ? "belongs to another user (uid 65534)" : nullptr},
      {"symlink",
       [](const fs::path& p) {
         fs::create_directory(p.string() + ".target");
         chmod((p.string() + ".target").c_str(), 0700);
         // Refused although the target is a private directory, so the check looks at the link, not
         // where it points.
         fs::create_directory_symlink(p.string() + ".target", p);
       },
       "is not a directory"},
      {"file", [](const fs::path& p) { std::ofstream(p) << "x"; }, "is not a directory"},
      {"under-a-file/windows", [](const fs::path& p) { std::ofstream(p.parent_path()) << "x"; },
       "cannot create the window directory"},
  };
  for (const auto& c : cases) {
    const fs::path path = root_ / c.name;
    // In the under-a-file case the parent is a regular file, so creation itself fails.
    c.prepare(path);
    struct stat before {};
    // lstat records the entry itself, a link rather than its target, for the comparison after the
    // call.
    lstat(path.c_str(), &before);
    // The trailing slash must be stripped: accepted cases compare with path.string() without it.
    setenv("SOLVO_WINDOWS_DIR", (path.string() + "/").c_str(), 1);
    if (c.refusal == nullptr) {
      EXPECT_EQ(win::WindowDirectory(), path.string()) << c.name;
      struct stat info;
      ASSERT_EQ(lstat(path.c_str(), &info), 0) << c.name;
      EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.name;
      EXPECT_EQ(info.st_mode & 07777, 0700u) << c.name;
      continue;
    }
    try {
      win::WindowDirectory();
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const std::system_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(path.string()), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find(c.refusal), std::string::npos) << c.name << ": " << what;
    }
    // Refused as it was: a directory that others could reach is not quietly
    // closed, and nothing is made in it.
    struct stat after {};
    lstat(path.c_str(), &after);
    // The whole st_mode is compared, so neither the type nor any permission bit may change.
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    if (S_ISDIR(after.st_mode)) {
      EXPECT_TRUE(fs::is_empty(path)) << c.name;
    }
    // Creating a window and looking one up must also fail rather than use a refused directory.
    win::MessageLoop loop;
    EXPECT_THROW(win::Window(loop, "x", Sum), std::system_error) << c.name;
    EXPECT_EQ(win::FindWindow("x"), 0) << c.name;
  }
}

TEST_F(MessagesTest, DirectoryFollowsTheEnvironment) {
  // SOLVO_WINDOWS_DIR takes precedence; without it the directory is solvo-windows under
  // XDG_RUNTIME_DIR.
  setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
  EXPECT_EQ(win::WindowDirectory(), dir_.string());
  unsetenv("SOLVO_WINDOWS_DIR");
  EXPECT_EQ(win::WindowDirectory(), (root_ / "solvo-windows").string());
  unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(MessagesTest, SendWaitsForTheHandlersResult) {
  Receiver receiver("Receiver", [](const win::Message& m) {
    // The handler sleeps before reporting, so a SendMessage that returned early would find no
    // report yet.
    std::this_thread::sleep_for(50ms);
    Report(std::to_string(m.msg) + (m.posted ? " posted" : " sent") + (m.text ? " with text" : ""));
    return Sum(m);
  });
  ASSERT_NE(receiver.handle(), 0);
  // Cases reach the edges of the fields: msg 0xFFFFFFFF and 0, 0x7FFFFFFFFFFFFFFE + 1 equal to the
  // largest int64, and a wParam of -2^32.
  const struct {
    std::uint32_t msg;
    std::int64_t wParam;
    std::int64_t lParam;
  } cases[] = {
      {0x402, 1, 2},
      {0x403, 550, -7},
      {0xFFFF'FFFF, 0x7FFF'FFFF'FFFF'FFFE, 1},
      {0, -0x1'0000'0000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win::SendMessage(receiver.handle(), c.msg, c.wParam, c.lParam), c.wParam + c.lParam);
    // Reported before the handler returned: there without waiting.
    EXPECT_EQ(receiver.NextReport(0ms), std::to_string(c.msg) + " sent");
  }
}

TEST_F(MessagesTest, TextArrivesUnderItsAtomWithItsLengthInCharacters) {
  Receiver receiver("Receiver", [](const win::Message& m) {
    // The handler checks the atom holds the same text, deletes it and checks it is gone, then
    // reports atom, length, both results and a hash of the text.
    const bool stored = m.text && win::GetAtomText(m.wParam) == m.text;
    win::DeleteAtom(m.wParam);
    const bool deleted = !win::GetAtomText(m.wParam);
    Report(std::to_string(m.wParam) + " " + std::to_string(m.lParam) + " " +
           (stored ? "stored" : "missing") + " " + (deleted ? "deleted" : "kept") + " " +
           std::to_string(std::hash<std::string>{}(m.text.value_or("<none>"))));
    return m.lParam;
  });
  ASSERT_NE(receiver.handle(), 0);
  std::string polishLine;
  for (int i = 0; i < 255; ++i) polishLine += "ą";
  // 255 copies of the two-byte ą: 510 bytes but 255 characters, so the result counts characters,
  // not bytes.
  std::string biggest;
  while (biggest.size() < win::wire::kMaxTextBytes) biggest += "ż";
  const struct {
    const char* name;
    std::string text;
    std::int64_t characters;
  } cases[] = {
      {"polish", "Zażółć gęślą jaźń", 17},
      {"empty", "", 0},
      {"255 two-byte characters", polishLine, 255},
      {"line break", "jeden\r\ndwa", 10},
      {"euro and emoji", "€ 😀", 3},
      {"largest", biggest, 512 * 1024},
  };
  // Each text's atom must differ from the previous one, although the handler deleted that atom
  // before the next text came.
  std::int64_t previousAtom = -1;
  for (const auto& c : cases) {
    EXPECT_EQ(win::SendTextMessage(receiver.handle(), 0x40A, c.text), c.characters) << c.name;
    std::istringstream line(receiver.NextReport());
    std::int64_t atom = 0;
    std::int64_t characters = 0;
    std::string stored;
    std::string deleted;
    std::size_t hash = 0;
    line >> atom >> characters >> stored >> deleted >> hash;
    // Atoms must lie between 0xC000 and 0xFFFF inclusive.
    EXPECT_GE(atom, 0xC000) << c.name;
    EXPECT_LE(atom, 0xFFFF) << c.name;
    EXPECT_NE(atom, previousAtom) << c.name;
    EXPECT_EQ(characters, c.characters) << c.name;
    EXPECT_EQ(stored, "stored") << c.name;
    EXPECT_EQ(deleted, "deleted") << c.name;
    EXPECT_EQ(hash, std::hash<std::string>{}(c.text)) << c.name;
    previousAtom = atom;
  }
  // One byte over kMaxTextBytes is refused with nullopt, and no report within 200 ms shows the
  // handler never saw it.
  EXPECT_EQ(win::SendTextMessage(receiver.handle(), 0x40A, biggest + "x"), std::nullopt);
  EXPECT_EQ(receiver.NextReport(200ms), "");
}

// The receiver's resident memory, from the kernel's own count.
std::int64_t ResidentBytes() {
  // The second statm field is resident pages; times the page size gives bytes. It runs in the
  // child, since the handler calls it.
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0;
  std::int64_t resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Message 1 carries a text and answers its atom; message 2 asks whether the
// atom in its wParam still holds a text; message 3 asks for the memory in use.
TEST_F(MessagesTest, ReceivedTextsAreFreedOnceTheirHandlerHasRun) {
  Receiver receiver("Receiver", [](const win::Message& m) -> std::int64_t {
    // The text is not touched here, so any freeing has to happen in the layer after the handler
    // returns.
    if (m.msg == 1) return m.wParam;
    if (m.msg == 2) Report(win::GetAtomText(m.wParam) ? "kept" : "freed");
    if (m.msg == 3) Report(std::to_string(ResidentBytes()));
    return 0;
  });
  ASSERT_NE(receiver.handle(), 0);
  // Texts of the largest allowed size, so keeping them would clearly show in resident memory.
  const std::string mebibyte(win::wire::kMaxTextBytes, 'x');
  const auto atom = win::SendTextMessage(receiver.handle(), 1, mebibyte);
  ASSERT_TRUE(atom.has_value());
  ASSERT_TRUE(win::SendMessage(receiver.handle(), 2, *atom, 0).has_value());
  EXPECT_EQ(receiver.NextReport(), "freed");

  ASSERT_TRUE(win::SendMessage(receiver.handle(), 3, 0, 0).has_value());
  // The baseline is taken after one text was already delivered and freed.
  const std::int64_t before = std::stoll(receiver.NextReport());
  for (int i = 1; i < 300; ++i) {
    ASSERT_TRUE(win::SendTextMessage(receiver.handle(), 1, mebibyte).has_value()) << i;
  }
  ASSERT_TRUE(win::SendMessage(receiver.handle(), 3, 0, 0).has_value());
  // The 64 MiB bound below leaves room for allocator slack and the 16 MiB quarantine set above.
  const std::int64_t after = std::stoll(receiver.NextReport());
  // Kept, the 299 texts would take 299 MiB.
  EXPECT_LT(after - before, std::int64_t{64} << 20) << before << " -> " << after;
}

TEST_F(MessagesTest, APeerThatKeepsStallingHoldsTheWindowOnlySoLong) {
  Receiver receiver("Receiver", Sum);
  ASSERT_NE(receiver.handle(), 0);
  // A valid frame, but each connection below gets only its first 20 bytes and is held open until
  // the end.
  const std::string frame = win::wire::EncodeFrame({win::wire::Kind::kSend, 1, 5, 0, "tekst"});
  constexpr int kStalled = 12;
  std::vector<int> stalled;
  for (int i = 0; i < kStalled; ++i) {
    const int raw = RawConnect(receiver.handle());
    ASSERT_EQ(send(raw, frame.data(), 20, MSG_NOSIGNAL), 20);
    stalled.push_back(raw);
  }
  // Waited for 2 s each, the stalled frames ahead of it would keep this
  // message from its handler for 24 s.
  EXPECT_EQ(win::SendMessage(receiver.handle(), 1, 21, 21, 12s), 42);
  for (const int raw : stalled) close(raw);
  const std::string errors = receiver.Errors();
  std::size_t discarded = 0;
  // ++at after each hit moves the search past it; each stalled connection must be logged exactly
  // once.
  for (std::size_t at = 0;
       (at = errors.find("discarded frame: no whole frame", at)) != std::string::npos; ++at) {
    ++discarded;
  }
  EXPECT_EQ(discarded, static_cast<std::size_t>(kStalled)) << errors;
}

// failure reports kNone when answered, kNoAnswer when the window is there but missed the 500 ms
// timeout, and kNoWindow otherwise.
TEST_F(MessagesTest, FailedSendSaysWhetherTheWindowIsGone) {
  Receiver answering("Answering", Sum);
  Receiver stuck("Stuck", [](const win::Message&) {
    std::this_thread::sleep_for(60s);
    return std::int64_t{1};
  });
  // Its process ends while it handles the message.
  Receiver dying("Dying", [](const win::Message&) -> std::int64_t { _exit(0); });
  Receiver killed("Killed", Sum);
  const win::Handle killedHandle = killed.handle();
  // Killed before use, so its files remain as a crashed process would leave them.
  killed.Kill();
  win::MessageLoop loop;
  win::Handle destroyedHandle = 0;
  {
    // Created and destroyed in this process, so its handle names a window whose files are gone.
    win::Window destroyed(loop, "Destroyed", Sum);
    destroyedHandle = destroyed.GetHandle();
  }
  const struct {
    const char* name;
    win::Handle handle;
    win::SendFailure expected;
  } cases[] = {
      {"answering", answering.handle(), win::SendFailure::kNone},
      {"stuck", stuck.handle(), win::SendFailure::kNoAnswer},
      {"dying", dying.handle(), win::SendFailure::kNoWindow},
      {"killed", killedHandle, win::SendFailure::kNoWindow},
      {"destroyed", destroyedHandle, win::SendFailure::kNoWindow},
      {"no handle", 0, win::SendFailure::kNoWindow},
  };
  for (const auto& c : cases) {
    // Preset to a value other than kNone, so the answering case shows the call writes kNone on
    // success.
    win::SendFailure failure = win::SendFailure::kNoAnswer;
    const auto result = win::SendMessage(c.handle, 1, 1, 1, 500ms, &failure);
    EXPECT_EQ(result.has_value(), c.expected == win::SendFailure::kNone) << c.name;
    EXPECT_EQ(failure, c.expected) << c.name;
    failure = win::SendFailure::kNoAnswer;
    win::SendTextMessage(c.handle, 1, "tekst", 500ms, &failure);
    EXPECT_EQ(failure, c.expected) << c.name << " (text)";
  }
}

TEST_F(MessagesTest, PostReturnsWithoutWaitingForTheHandler) {
  Receiver receiver("Receiver", [](const win::Message& m) {
    if (m.msg == 1) std::this_thread::sleep_for(3s);
    Report(std::to_string(m.msg) + (m.posted ? " posted" : " sent"));
    return std::int64_t{42};
  });
  ASSERT_NE(receiver.handle(), 0);
  bool posted = false;
  // The handler sleeps 3 s on message 1, so a post that returned within 1 s did not wait for it.
  EXPECT_LT(Elapsed([&] { posted = win::PostMessage(receiver.handle(), 1, 0, 0); }), kDidNotWait);
  EXPECT_TRUE(posted);
  // The send queues behind the post, so it returns after the 3 s handler, and the reports arrive
  // in that order.
  EXPECT_EQ(win::SendMessage(receiver.handle(), 2, 0, 0), 42);
  EXPECT_EQ(receiver.NextReport(), "1 posted");
  EXPECT_EQ(receiver.NextReport(), "2 sent");
}

// Message 1 is a post (wParam: its number in its thread's sequence, lParam:
// the thread); message 2 is a send that asks how many of its thread's posts
// have arrived, in order, before it.
TEST_F(MessagesTest, PostsAndSendsFromOneThreadArriveInOrder) {
  // Held through a shared_ptr so copies of the handler share one map; the handler runs in the
  // child, so the map is the child's.
  auto seen = std::make_shared<std::map<std::int64_t, std::int64_t>>();
  Receiver receiver("Receiver", [seen](const win::Message& m) -> std::int64_t {
    // operator[] starts a thread's counter at 0 with its first message.
    std::int64_t& next = (*seen)[m.lParam];
    if (m.msg == 2) return next;
    if (!m.posted || m.wParam != next) next = -1'000'000;  // out of order: never recovers
    ++next;
    return 0;
  });
  ASSERT_NE(receiver.handle(), 0);

  const auto postThenSend = [&](std::int64_t thread, int posts) {
    for (int i = 0; i < posts; ++i) {
      // A failed post gives an empty result, which cannot equal the expected count.
      if (!win::PostMessage(receiver.handle(), 1, i, thread)) return std::optional<std::int64_t>();
    }
    // 30 s, since this send waits behind every post queued before it.
    return win::SendMessage(receiver.handle(), 2, 0, thread, 30s);
  };
  // One thread first: 1000 posts, then a send that must find all 1000 counted in order.
  EXPECT_EQ(postThenSend(0, 1000), 1000);

  constexpr int kThreads = 4;
  std::optional<std::int64_t> results[kThreads];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Threads use lParam 1 to 4, apart from the first run's 0, so each counter starts at 0; posts
    // of different threads may interleave, but each thread's own order must hold.
    threads.emplace_back([&, t] { results[t] = postThenSend(t + 1, 300); });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(results[t], 300) << "thread " << t;
}

TEST_F(MessagesTest, SendsFromManyThreadsGetTheirOwnResults) {
  Receiver receiver("Receiver", [](const win::Message& m) { return m.wParam * 3; });
  ASSERT_NE(receiver.handle(), 0);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // t * 1000 + i with i below 50 differs for every thread and iteration, so a result meant
        // for another sender would not equal w * 3.
        const std::int64_t w = t * 1000 + i;
        if (win::SendMessage(receiver.handle(), 1, w, 0, 30s) != w * 3) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(MessagesTest, VanishedReceiverFailsAtOnceAndFindWindowRemovesIt) {
  Receiver receiver("Vanishing", Sum);
  const win::Handle handle = receiver.handle();
  ASSERT_NE(handle, 0);
  EXPECT_EQ(win::FindWindow("Vanishing"), handle);
  receiver.Kill();
  // SIGKILL left the files in place, so the layer has to notice on its own that the window is
  // gone.
  ASSERT_TRUE(fs::exists(SocketPath(handle)));
  ASSERT_TRUE(fs::exists(CaptionPath(handle)));

  std::optional<std::int64_t> result = 0;
  bool posted = true;
  // Both must fail well within 1 s although the send allows 60 s, so a dead window is detected
  // rather than waited out.
  EXPECT_LT(Elapsed([&] {
              result = win::SendMessage(handle, 1, 1, 1, 60s);
              posted = win::PostMessage(handle, 1, 1, 1);
            }),
            kDidNotWait);
  EXPECT_EQ(result, std::nullopt);
  EXPECT_FALSE(posted);

  // The lookup also removes the dead window's socket and caption files.
  EXPECT_EQ(win::FindWindow("Vanishing"), 0);
  EXPECT_FALSE(fs::exists(SocketPath(handle)));
  EXPECT_FALSE(fs::exists(CaptionPath(handle)));
}

TEST_F(MessagesTest, ReceiverThatDoesNotAnswerTimesOut) {
  Receiver receiver("Stuck", [](const win::Message&) {
    std::this_thread::sleep_for(60s);
    return std::int64_t{1};
  });
  ASSERT_NE(receiver.handle(), 0);
  std::optional<std::int64_t> result = 0;
  // A 300 ms timeout; 5 s leaves room for scheduling while proving the 60 s handler was not waited
  // for.
  EXPECT_LT(Elapsed([&] { result = win::SendMessage(receiver.handle(), 1, 0, 0, 300ms); }), 5s);
  EXPECT_EQ(result, std::nullopt);
  // Its queue still takes posts.
  EXPECT_TRUE(win::PostMessage(receiver.handle(), 1, 0, 0));
}

TEST_F(MessagesTest, BadFramesAreDiscardedAndTheWindowKeepsAnswering) {
  // The raw frames carry wParam 5, whose handling takes long enough for their
  // sender to be gone when the result is written.
  Receiver receiver("Receiver", [](const win::Message& m) {
    if (m.wParam == 5) std::this_thread::sleep_for(200ms);
    return m.wParam * 2;
  });
  ASSERT_NE(receiver.handle(), 0);
  const std::string good = win::wire::EncodeFrame({win::wire::Kind::kSend, 1, 5, 0, "tekst"});
  // Copies the good frame with bytes overwritten from offset at, to corrupt one field.
  const auto patched = [&good](std::size_t at, std::string bytes) {
    std::string frame = good;
    frame.replace(at, bytes.size(), bytes);
    return frame;
  };
  // Offsets 4, 5 and 26 are patched and logged as version, kind and over the limit; the good frame
  // is 35 bytes, so dropping 2 leaves the 33 in its log line.
  const struct {
    const char* name;
    std::string bytes;
    bool stall;          // keeps the connection open without sending the rest
    const char* logged;  // nullptr: handled without complaint
  } cases[] = {
      {"garbage", "this is not a frame, not at all", false, "bad magic"},
      {"nothing", "", false, "connection closed after 0 bytes"},
      {"half a header", good.substr(0, 10), false, "connection closed after 10 bytes"},
      {"half a text", good.substr(0, good.size() - 2), false, "connection closed after 33 bytes"},
      {"newer version", patched(4, "\x07"), false, "unsupported version 7"},
      {"unknown kind", patched(5, "\x09"), false, "unknown kind 9"},
      {"oversized", patched(26, std::string("\0\0\x20\0", 4)), false, "over the limit"},
      {"stalled", good.substr(0, 20), true, "no whole frame"},
      {"sender gone before the result", good, false, nullptr},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh raw connection; afterwards a real send must still get 21 × 2 = 42.
    const int raw = RawConnect(receiver.handle());
    ASSERT_EQ(send(raw, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.bytes.size()))
        << c.name;
    // Closing at once gives the receiver an end of stream; a stalled connection stays open through
    // the send, so the receiver must give up on it by itself.
    if (!c.stall) close(raw);
    std::optional<std::int64_t> result;
    EXPECT_LT(Elapsed([&] { result = win::SendMessage(receiver.handle(), 1, 21, 0, 10s); }), 5s)
        << c.name;
    EXPECT_EQ(result, 42) << c.name;
    if (c.stall) close(raw);
    // The last case sends a whole frame and closes at once; with the 200 ms sleep the result goes
    // to a closed connection, and that must log nothing.
    const std::string errors = receiver.Errors();
    if (c.logged == nullptr) {
      EXPECT_EQ(errors, "") << c.name;
    } else {
      const std::string prefix =
          "window " + std::to_string(receiver.handle()) + ": discarded frame: ";
      // rfind(prefix, 0) == 0 checks that errors starts with prefix; the newline count then checks
      // there is exactly one line.
      EXPECT_EQ(errors.rfind(prefix, 0), 0u) << c.name << ": " << errors;
      EXPECT_NE(errors.find(c.logged), std::string::npos) << c.name << ": " << errors;
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.name << ": " << errors;
    }
  }
}

TEST_F(MessagesTest, HandlerThatThrowsGivesZeroAndIsLogged) {
  Receiver receiver("Receiver", [](const win::Message& m) -> std::int64_t {
    if (m.msg == 1) throw std::runtime_error("boom");
    return 7;
  });
  ASSERT_NE(receiver.handle(), 0);
  // A throwing handler gives the sender 0, and the next message is still handled.
  EXPECT_EQ(win::SendMessage(receiver.handle(), 1, 0, 0), 0);
  EXPECT_EQ(win::SendMessage(receiver.handle(), 2, 0, 0), 7);
  // Exactly one line, naming the window and the exception's text.
  EXPECT_EQ(receiver.Errors(),
            "window " + std::to_string(receiver.handle()) + ": handler failed: boom\n");
}

TEST_F(MessagesTest, MissingWindowsFailAtOnce) {
  win::MessageLoop loop;
  win::Window window(loop, "Present", Sum);
  // A caption without a socket: published by hand, as a window would.
  const win::Handle socketless = window.GetHandle() == 1234 ? 4321 : 1234;
  // Written as the layer writes a caption, with this live pid, so only the missing socket makes it
  // unreachable.
  std::ofstream(CaptionPath(socketless)) << getpid() << "\nSocketless";

  // 0, -1 and 77 have no files at all; every one must fail at once despite the 60 s timeout.
  for (const win::Handle handle : {0, -1, 77, socketless}) {
    std::optional<std::int64_t> result = 0;
    bool posted = true;
    EXPECT_LT(Elapsed([&] {
                result = win::SendMessage(handle, 1, 0, 0, 60s);
                posted = win::PostMessage(handle, 1, 0, 0);
              }),
              kDidNotWait)
        << handle;
    EXPECT_EQ(result, std::nullopt) << handle;
    EXPECT_FALSE(posted) << handle;
  }
}

TEST_F(MessagesTest, SendFromTheWindowsOwnThreadIsHandledAfterWhatWasQueued) {
  win::MessageLoop loop;
  std::vector<std::uint32_t> handled;
  win::Window window(loop, "Self", [&](const win::Message& m) {
    handled.push_back(m.msg);
    return std::int64_t{m.msg * 10};
  });
  std::optional<std::int64_t> result;
  // Runs on the loop's own thread: the send to its own window must handle the queued message 1 and
  // then 2 before returning 20.
  loop.Post([&] {
    EXPECT_TRUE(win::PostMessage(window.GetHandle(), 1, 0, 0));
    result = win::SendMessage(window.GetHandle(), 2, 0, 0, 5s);
    loop.Quit();
  });
  // Quits the loop after 10 s if the posted task never does.
  loop.SetTimer(10'000, [&] { loop.Quit(); });
  loop.Run();
  EXPECT_EQ(result, 20);
  EXPECT_EQ(handled, (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(MessagesTest, WindowPublishesItsCaptionAndRemovesEverythingWhenDestroyed) {
  win::MessageLoop loop;
  win::Handle handle = 0;
  {
    win::Window window(loop, "Zażółć\nokno", Sum);
    handle = window.GetHandle();
    EXPECT_GT(handle, 0);
    EXPECT_EQ(window.Caption(), "Zażółć\nokno");
    std::ifstream file(CaptionPath(handle));
    std::stringstream content;
    content << file.rdbuf();
    // The caption file holds the creating process's pid, a newline, then the caption exactly, its
    // newline included.
    EXPECT_EQ(content.str(), std::to_string(getpid()) + "\nZażółć\nokno");
    EXPECT_TRUE(fs::is_socket(SocketPath(handle)));
    EXPECT_EQ(win::FindWindow("Zażółć\nokno"), handle);
  }
  // Destruction removes both the socket and the caption file, leaving the directory empty.
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_EQ(win::FindWindow("Zażółć\nokno"), 0);
  EXPECT_EQ(win::SendMessage(handle, 1, 0, 0, 1s), std::nullopt);
  EXPECT_FALSE(win::PostMessage(handle, 1, 0, 0));
}

TEST_F(MessagesTest, FindWindowComparesCaptionsExactlyAndSkipsTheDead) {
  // A window left by a process that has gone, under the same caption as a live one.
  const pid_t dead = fork();
  // The child exits at once and is reaped, so dead is the pid of a process that has ended.
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const win::Handle stale = 999;
  // Creates the directory with the modes the layer accepts, so the hand-written files have a place
  // to go.
  win::WindowDirectory();  // made private, as the layer makes it
  std::ofstream(CaptionPath(stale)) << dead << "\nImporter";
  // An empty regular file at the socket name, beside a caption that names the dead pid.
  std::ofstream(SocketPath(stale)) << "";

  win::MessageLoop loop;
  win::Window importer(loop, "Importer", Sum);
  win::Window second(loop, "Importer 2", Sum);
  win::Window polish(loop, "Łódź", Sum);
  const struct {
    const char* caption;
    win::Handle expected;
  } cases[] = {
      {"Importer", importer.GetHandle()},
      {"Importer 2", second.GetHandle()},
      {"Łódź", polish.GetHandle()},
      {"importer", 0},
      {"Importer ", 0},
      {"Lodz", 0},
      {"", 0},
  };
  // Matching is exact: case, a trailing space and diacritics all count, and the empty caption
  // matches nothing.
  for (const auto& c : cases) EXPECT_EQ(win::FindWindow(c.caption), c.expected) << c.caption;
  // The lookups met the dead pid's caption and removed its files while still finding the live
  // Importer.
  EXPECT_FALSE(fs::exists(CaptionPath(stale)));
  EXPECT_FALSE(fs::exists(SocketPath(stale)));
}

}  // namespace
