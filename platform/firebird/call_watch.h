// Internal: the watch over the operations of one connection, so that an
// operation need not wait for ever. The thread that uses the connection
// marks each operation (WatchedCall); a thread of the watch's own then
//  - cancels an operation that has had no answer for the answer limit,
//  - cancels the running operation when another thread asks (Cancel),
//  - and cuts the connection when a cancel has had no answer for the cancel
//    limit: a peer that has gone silent answers nothing, not even a cancel.
// A cut connection fails every later operation at once; the errors raised on
// it, and the error of an operation cancelled for want of an answer, carry a
// note that says what the watch did.
#pragma once

#include <firebird/Interface.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace fb {
class Database;
}

namespace fb::detail {

class CallWatch {
 public:
  using Clock = std::chrono::steady_clock;

  CallWatch() = default;
  ~CallWatch() { Stop(); }
  CallWatch(const CallWatch&) = delete;
  CallWatch& operator=(const CallWatch&) = delete;

  // Starts watching `attachment` (keeps a reference of its own) with these
  // limits; a zero answer limit lets an operation wait for as long as it
  // takes. Owning thread, with no operation running.
  void Start(Firebird::IAttachment* attachment, std::chrono::milliseconds answerLimit,
             std::chrono::milliseconds cancelLimit);
  // Stops the watch's thread and lets the attachment go. Owning thread.
  void Stop() noexcept;

  // An operation begins and ends; operations nest (a statement that starts
  // its transaction), and the outermost one counts. The connection serves
  // one thread at a time: an operation begun while another thread's runs
  // waits for it to end (a thread may lend the connection to another for
  // an operation and go on with other work meanwhile).
  void Begin();
  void End() noexcept;

  // From any thread: the running operation is to be cancelled. Nothing when
  // none runs. Never waits for the server.
  void Cancel() noexcept;

  // What the watch has done to the running operation or to the connection,
  // for the errors raised meanwhile; empty when nothing.
  std::string Note() const;

 private:
  enum class Step { kRunning, kCancelled };
  enum class Cause { kTimeout, kRequest };

  void Run();
  // Calls the client's cancelOperation with `option` outside the lock; the
  // attachment stays referenced meanwhile.
  void Signal(std::unique_lock<std::mutex>& lock, int option);

  std::recursive_mutex turn_;  // held by the thread whose operation runs
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool stopping_ = false;
  Firebird::IAttachment* attachment_ = nullptr;  // referenced while watched
  std::chrono::milliseconds answerLimit_{0};
  std::chrono::milliseconds cancelLimit_{0};

  int depth_ = 0;  // nesting of the running operation; 0: none runs
  Clock::time_point started_;
  Step step_ = Step::kRunning;
  Cause cause_ = Cause::kTimeout;
  bool cancelAsked_ = false;
  Clock::time_point cancelledAt_;
  std::string cut_;  // why the connection was cut; empty while it is not
};

// Marks one operation of the calling thread on a connection's watch (none:
// nothing to mark). Errors made into FirebirdError on this thread meanwhile
// carry the watch's note.
class WatchedCall {
 public:
  explicit WatchedCall(CallWatch* watch);
  // The watch of `database`; none when it is null.
  explicit WatchedCall(Database* database);
  ~WatchedCall();
  WatchedCall(const WatchedCall&) = delete;
  WatchedCall& operator=(const WatchedCall&) = delete;

 private:
  CallWatch* watch_;
  CallWatch* outer_;
};

// The note of the watch whose operation runs on this thread; empty when none.
std::string CurrentWatchNote();

}  // namespace fb::detail
