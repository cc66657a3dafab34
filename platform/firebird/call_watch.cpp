#include "platform/firebird/call_watch.h"

#include <ibase.h>

#include <utility>

#include "platform/firebird/api.h"
#include "platform/firebird/database.h"

namespace fb::detail {
namespace {

thread_local CallWatch* tCurrent = nullptr;

// "Nothing to cancel" when the operation ended meanwhile: nothing to do.
[[gnu::noinline]] void CancelOperation(Firebird::IAttachment* attachment, int option) {
  Status status;
  attachment->cancelOperation(&status, option);
}

// The client library cuts a connection by closing its socket while the
// call that waits on it is blocked reading it: its own way of freeing that
// call. ThreadSanitizer sees the close and the read race; scripts/tsan.supp
// names this function for that, so it does nothing else. A report names a
// frame by the call made from it, and the library's own frames are not
// seen: the library is called one function further down, so that this
// name is on the report's stack.
[[gnu::noinline]] void CutSilentConnection(Firebird::IAttachment* attachment) {
  CancelOperation(attachment, fb_cancel_abort);
  // Keeps the call above a call rather than a jump, which would drop this
  // frame.
  asm volatile("" ::: "memory");
}

std::string Duration(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
  return std::to_string(d.count()) + " ms";
}

}  // namespace

void CallWatch::Start(Firebird::IAttachment* attachment, std::chrono::milliseconds answerLimit,
                      std::chrono::milliseconds cancelLimit) {
  Stop();
  attachment->addRef();
  std::lock_guard lock(mutex_);
  attachment_ = attachment;
  answerLimit_ = answerLimit;
  cancelLimit_ = cancelLimit;
  stopping_ = false;
  depth_ = 0;
  step_ = Step::kRunning;
  cancelAsked_ = false;
  cut_.clear();
  thread_ = std::thread([this] { Run(); });
}

void CallWatch::Stop() noexcept {
  Firebird::IAttachment* attachment = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  {
    std::lock_guard lock(mutex_);
    attachment = std::exchange(attachment_, nullptr);
  }
  if (attachment) attachment->release();
}

void CallWatch::Begin() {
  turn_.lock();
  // The watch's thread is not woken: an idle watch looks again within one
  // answer limit, before this operation can be late.
  std::lock_guard lock(mutex_);
  if (depth_++ > 0) return;
  started_ = Clock::now();
  step_ = Step::kRunning;
  cancelAsked_ = false;
}

void CallWatch::End() noexcept {
  {
    std::lock_guard lock(mutex_);
    if (depth_ > 0) --depth_;
  }
  turn_.unlock();
}

void CallWatch::Cancel() noexcept {
  {
    std::lock_guard lock(mutex_);
    if (depth_ == 0 || step_ != Step::kRunning || !cut_.empty()) return;
    cancelAsked_ = true;
  }
  wake_.notify_all();
}

std::string CallWatch::Note() const {
  std::lock_guard lock(mutex_);
  if (!cut_.empty()) return cut_;
  if (depth_ > 0 && step_ == Step::kCancelled && cause_ == Cause::kTimeout)
    return "No answer from the server for " + Duration(answerLimit_) +
           ": the operation was cancelled";
  return {};
}

void CallWatch::Signal(std::unique_lock<std::mutex>& lock, int option) {
  Firebird::IAttachment* attachment = attachment_;
  attachment->addRef();
  lock.unlock();
  if (option == fb_cancel_abort) {
    CutSilentConnection(attachment);
  } else {
    CancelOperation(attachment, option);
  }
  attachment->release();
  lock.lock();
}

void CallWatch::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (depth_ == 0 && answerLimit_.count() > 0 && cut_.empty()) {
      wake_.wait_for(lock, answerLimit_);
      continue;
    }
    if (depth_ == 0 || !cut_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (step_ == Step::kRunning) {
      const bool late = answerLimit_.count() > 0 && now - started_ >= answerLimit_;
      if (!cancelAsked_ && !late) {
        if (answerLimit_.count() > 0) {
          wake_.wait_until(lock, started_ + answerLimit_);
        } else {
          wake_.wait(lock);
        }
        continue;
      }
      // The server stops the operation and undoes its work; the
      // connection goes on serving.
      step_ = Step::kCancelled;
      cause_ = cancelAsked_ ? Cause::kRequest : Cause::kTimeout;
      cancelledAt_ = now;
      Signal(lock, fb_cancel_raise);
      continue;
    }
    if (now - cancelledAt_ < cancelLimit_) {
      wake_.wait_until(lock, cancelledAt_ + cancelLimit_);
      continue;
    }
    // Nothing came back, not even to the cancel: only cutting the
    // connection frees the operation that waits on it.
    cut_ = cause_ == Cause::kTimeout ? "No answer from the server for " + Duration(answerLimit_) +
                                           ", nor to the cancel of the operation for " +
                                           Duration(cancelLimit_) + ": the connection was closed"
                                     : "No answer from the server to the cancel of an operation "
                                       "for " +
                                           Duration(cancelLimit_) + ": the connection was closed";
    Signal(lock, fb_cancel_abort);
  }
}

WatchedCall::WatchedCall(CallWatch* watch) : watch_(watch), outer_(tCurrent) {
  if (!watch_) return;
  watch_->Begin();
  if (!outer_) tCurrent = watch_;
}

WatchedCall::WatchedCall(Database* database)
    : WatchedCall(database ? database->Watch() : nullptr) {}

WatchedCall::~WatchedCall() {
  if (!watch_) return;
  watch_->End();
  tCurrent = outer_;
}

std::string CurrentWatchNote() { return tCurrent ? tCurrent->Note() : std::string(); }

}  // namespace fb::detail
