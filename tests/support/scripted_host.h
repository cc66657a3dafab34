// The Solvo host's side of the message protocol, one step at a time under
// the test's control: starts the real importer against a Solvo database,
// keeps the host window on a thread of its own (the importer's messages are
// answered while the test itself waits on a message), records what arrives
// and sends what the test asks for, in the order the test asks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/importer_process.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "tests/support/host_run.h"

namespace testing_support {

class ScriptedHost {
 public:
  // How the importer is started: as the host starts it, or in debug mode
  // (a marker file in its working directory, `workDir`), in which it never
  // closes itself for want of a START.
  enum class Mode { kNormal, kDebug };

  // Starts the importer with the host's switches for the Solvo database
  // `connectString` ("localhost:/dir/crm.fdb") and finds its window. The
  // windows of both sides live in `workDir`/windows. Raises
  // std::runtime_error when the importer's window does not appear.
  ScriptedHost(const std::string& workDir, const std::string& connectString,
               Mode mode = Mode::kNormal);
  // An importer still running is killed.
  ~ScriptedHost();
  ScriptedHost(const ScriptedHost&) = delete;
  ScriptedHost& operator=(const ScriptedHost&) = delete;

  // Sends to the importer's window and waits for its result; nullopt when
  // the window has gone or did not answer within 30 s.
  std::optional<std::int64_t> Send(std::uint32_t msg, std::int64_t wParam = 0,
                                   std::int64_t lParam = 0);
  // START with the operation code, naming this host's window.
  std::optional<std::int64_t> Start(int operation);

  // Waits until `count` messages called `name` (as the transcript names
  // them) have arrived; false when they did not within a minute or the
  // importer ended without them.
  bool WaitFor(const std::string& name, std::size_t count = 1);
  // What has arrived so far, in order.
  std::vector<TranscriptEntry> Named(const std::string& name) const;
  std::vector<std::string> LogLines() const;

  // The importer's status; nullopt while it runs.
  std::optional<host::ExitStatus> Status();
  pid_t ImporterPid() const { return importer_->Pid(); }
  // Takes this host's window away, as a host that dies does; later messages
  // from the importer find no window.
  void CloseWindow();
  // Waits for the importer's end; after a minute it is killed.
  host::ExitStatus WaitForExit();

 private:
  std::int64_t OnMessage(const win::Message& message);

  std::optional<std::string> previousWindowsDir_;
  win::MessageLoop loop_;
  std::unique_ptr<win::Window> hostWindow_;  // the loop thread's
  std::thread loopThread_;
  win::Handle window_ = 0;
  std::unique_ptr<host::ImporterProcess> importer_;
  win::Handle importerWindow_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<TranscriptEntry> received_;
};

}  // namespace testing_support
