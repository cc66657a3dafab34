// A transaction on a Database.
//
// A transaction does not end by itself after a statement: a statement run
// while it is inactive starts it, and it stays active until Commit or
// Rollback. When its connection closes while it is active, its default end
// action is applied. Same thread rules as Database.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/firebird/transaction_options.h"

namespace fb {

class Database;
class Statement;
namespace detail {
class TransactionRef;
}

enum class EndAction { Commit, Rollback };

class Transaction {
 public:
  explicit Transaction(Database* database = nullptr, EndAction defaultAction = EndAction::Commit);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void SetDatabase(Database* database);
  Database* GetDatabase() const { return database_; }

  // Applied at the next start.
  TransactionOptions options;
  EndAction defaultAction;
  // Run before a statement runs in the transaction and before a commit or a
  // rollback of it: a way to send first the work held back to go several
  // statements in one round trip. What it raises passes through, and what
  // was to follow does not happen.
  std::function<void()> beforeUse;
  void BeforeUse() {
    if (beforeUse) beforeUse();
  }

  bool Active() const { return handle_ != nullptr; }
  // Raise FirebirdError when the server refuses. Starting an active
  // transaction is an error here; the import helpers check Active() first.
  void Start();
  // A commit whose connection broke raises CommitOutcomeUnknown; the
  // transaction is then no longer active. After any other failure it stays
  // active, for the caller to roll back.
  void Commit();
  void Rollback();
  // Ends an active transaction by the default action; never raises.
  void End() noexcept;

  // For the layer's own objects: starts the transaction when inactive and
  // returns it.
  detail::TransactionRef& Handle();
  void Register(Statement* s);
  void Unregister(Statement* s) noexcept;

 private:
  void CloseCursors() noexcept;
  // Commit and Rollback of an active transaction, without beforeUse.
  void CommitNow();
  void RollbackNow();

  Database* database_;
  std::unique_ptr<detail::TransactionRef> handle_;  // null while inactive
  std::vector<Statement*> statements_;
};

}  // namespace fb
