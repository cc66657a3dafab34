// A connection to a Firebird database.
//
// Not thread-safe: one thread at a time may use a Database and everything
// attached to it; only CancelOperation may come from any thread. A thread
// may hand an object over to another for an operation (a statement to run
// while it goes on with other work): an operation it begins meanwhile waits
// until the other thread's has ended. Closing (or destroying) it ends every
// transaction that is still active with that transaction's default end
// action and releases every prepared statement.
//
// An operation need not wait for ever: with an answerTimeout, one that has
// had no answer for that long is cancelled; and when the server answers no
// cancel (that one or CancelOperation's) within cancelTimeout, the
// connection is cut, since a peer that has gone silent answers nothing.
// Either way the operation raises FirebirdError, whose message says what
// was done; after a cut every later operation fails at once.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fb {

class Transaction;
class Statement;
namespace detail {
class AttachmentRef;
class CallWatch;
}  // namespace detail

class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The connect string, e.g. "localhost:/data/crm.fdb".
  std::string databaseName;
  // Connection parameters as "name=value" lines: user_name, password,
  // lc_ctype, sql_role_name.
  std::vector<std::string> params;
  int sqlDialect = 1;
  // Run before every connect attempt (may change databaseName) and after a
  // successful attach. An error from afterConnect leaves the attachment open.
  std::function<void(Database&)> beforeConnect;
  std::function<void(Database&)> afterConnect;
  // Zero: an operation may wait for its answer for as long as it takes.
  // Both apply from the next connect.
  std::chrono::milliseconds answerTimeout{0};
  std::chrono::milliseconds cancelTimeout{std::chrono::seconds(15)};

  // Connects unless already connected. Raises FirebirdError on failure; the
  // error text never contains the password.
  void Open();
  // Ends active transactions by their default action, releases statements
  // and detaches. Never raises.
  void Close() noexcept;
  bool Connected() const { return attachment_ != nullptr; }

  // From any thread: cancels the operation running on this connection,
  // which then raises a FirebirdError that is Cancelled(), its work undone;
  // or, when the server does not answer within cancelTimeout, the connection
  // is cut. Nothing happens when no operation runs. Never waits for the
  // server.
  void CancelOperation() noexcept;

  // For the layer's own objects: the attachment (raises FirebirdError when
  // not connected) and the objects to end and release on Close.
  detail::AttachmentRef& Handle();
  // The watch to mark each operation on (detail::WatchedCall).
  detail::CallWatch* Watch() { return watch_.get(); }
  void Register(Transaction* t);
  void Unregister(Transaction* t) noexcept;
  void Register(Statement* s);
  void Unregister(Statement* s) noexcept;

 private:
  std::unique_ptr<detail::AttachmentRef> attachment_;  // null while unconnected
  const std::unique_ptr<detail::CallWatch> watch_;     // for the object's whole life
  std::vector<Transaction*> transactions_;
  std::vector<Statement*> statements_;
};

}  // namespace fb
