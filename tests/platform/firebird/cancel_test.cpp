// No operation waits for ever, against the real server: an operation that
// waits on a row lock another transaction holds is cancelled on request from
// another thread, or when it has had no answer for the connection's answer
// limit, and the connection then goes on serving; a cancel with nothing
// running changes nothing; a block of procedure calls that is cancelled
// keeps the rows that ran before it and holds the cancel rather than
// calling its other rows again one by one.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/firebird/database.h"
#include "platform/firebird/error.h"
#include "platform/firebird/procedure_block.h"
#include "platform/firebird/query.h"
#include "platform/firebird/stored_proc.h"
#include "platform/firebird/transaction.h"
#include "tests/support/solvo_test_db.h"

namespace {

using namespace std::chrono_literals;
using testing_support::SolvoTestDb;
using testing_support::SysdbaPassword;

// Generous: a cancel or the answer limit ends a wait in well under a second.
constexpr auto kBound = 60s;

class CancelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = SolvoTestDb::Create("cancel").release();
    db_->Execute({
        "CREATE TABLE CZEKA (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)",
        "CREATE PROCEDURE SP_CZEKA (AID INTEGER) RETURNS (OID INTEGER) AS BEGIN "
        "UPDATE CZEKA SET V = V + 1 WHERE ID = :AID; OID = AID; END",
    });
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  void SetUp() override {
    db_->Execute({"DELETE FROM CZEKA", "INSERT INTO CZEKA VALUES (1, 0)",
                  "INSERT INTO CZEKA VALUES (2, 0)", "INSERT INTO CZEKA VALUES (3, 0)"});
    database_.databaseName = db_->ConnectString();
    database_.params = {"user_name=sysdba", "password=" + SysdbaPassword(), "lc_ctype=WIN1250"};
    transaction_.options = fb::TransactionOptions::ReadCommittedWait();
  }

  void TearDown() override {
    if (holder_ && holder_->Active()) holder_->Rollback();
  }

  // Another transaction updates row `id` and keeps its lock until the test
  // ends: whoever updates that row meanwhile waits.
  void HoldRow(int id) {
    holder_ = std::make_unique<fb::Transaction>(&db_->Admin(), fb::EndAction::Rollback);
    fb::Query update(&db_->Admin(), holder_.get());
    update.SetSql({"UPDATE CZEKA SET V = -1 WHERE ID = " + std::to_string(id)});
    update.ExecSQL();
  }

  // Runs `work` on a thread of its own and returns the error it raised.
  // With `cancel`, asks for a cancel every 20 ms until it is done: the
  // operation may not have begun at the first ask. A wait that nothing ends
  // within the bound fails the test, and the lock is let go of so that the
  // thread ends.
  std::optional<fb::FirebirdError> RunWaiting(const std::function<void()>& work, bool cancel) {
    std::optional<fb::FirebirdError> error;
    std::future<void> done = std::async(std::launch::async, [&] {
      try {
        work();
      } catch (const fb::FirebirdError& e) {
        error = e;
      }
    });
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (done.wait_for(20ms) != std::future_status::ready &&
           std::chrono::steady_clock::now() < until) {
      if (cancel) database_.CancelOperation();
    }
    if (done.wait_for(0s) != std::future_status::ready) {
      holder_->Rollback();
      done.wait();
      ADD_FAILURE() << "nothing ended the wait";
    }
    return error;
  }

  // The connection still serves: it reads and writes a row that is free.
  void ExpectConnectionServes() {
    if (transaction_.Active()) transaction_.Rollback();
    fb::Query update(&database_, &transaction_);
    update.SetSql({"UPDATE CZEKA SET V = 7 WHERE ID = 3"});
    update.ExecSQL();
    transaction_.Commit();
    EXPECT_EQ(db_->Scalar("SELECT V FROM CZEKA WHERE ID = 3"), "7");
  }

  static SolvoTestDb* db_;
  fb::Database database_;
  fb::Transaction transaction_{&database_, fb::EndAction::Rollback};
  std::unique_ptr<fb::Transaction> holder_;
};

SolvoTestDb* CancelTest::db_ = nullptr;

TEST_F(CancelTest, CancelWithNothingRunningChangesNothing) {
  database_.CancelOperation();  // not connected yet
  database_.Open();
  database_.CancelOperation();
  std::thread([this] { database_.CancelOperation(); }).join();
  fb::Query update(&database_, &transaction_);
  update.SetSql({"UPDATE CZEKA SET V = 5 WHERE ID = 1"});
  update.ExecSQL();
  database_.CancelOperation();  // between two operations of a transaction
  transaction_.Commit();
  EXPECT_EQ(db_->Scalar("SELECT V FROM CZEKA WHERE ID = 1"), "5");
}

TEST_F(CancelTest, CancelFromAnotherThreadEndsAWaitAndTheConnectionGoesOn) {
  database_.Open();
  HoldRow(2);
  fb::Query update(&database_, &transaction_);
  update.SetSql({"UPDATE CZEKA SET V = 9 WHERE ID = 2"});
  const std::optional<fb::FirebirdError> error = RunWaiting([&] { update.ExecSQL(); }, true);
  ASSERT_TRUE(error.has_value()) << "the update did not wait";
  EXPECT_TRUE(error->Cancelled()) << error->what();
  // Asked for: no note of the connection's watch.
  EXPECT_EQ(std::string(error->what()).rfind("operation was cancelled", 0), 0u) << error->what();
  ExpectConnectionServes();
  holder_->Rollback();
  EXPECT_EQ(db_->Scalar("SELECT V FROM CZEKA WHERE ID = 2"), "0");
}

TEST_F(CancelTest, AnOperationWithoutAnAnswerInTimeIsCancelledAndSaysWhy) {
  database_.answerTimeout = 1s;
  database_.Open();
  HoldRow(2);
  fb::Query update(&database_, &transaction_);
  update.SetSql({"UPDATE CZEKA SET V = 9 WHERE ID = 2"});
  const std::optional<fb::FirebirdError> error = RunWaiting([&] { update.ExecSQL(); }, false);
  ASSERT_TRUE(error.has_value()) << "the update did not wait";
  EXPECT_TRUE(error->Cancelled()) << error->what();
  EXPECT_EQ(std::string(error->what())
                .rfind("No answer from the server for 1 s: the operation was cancelled: ", 0),
            0u)
      << error->what();
  // The note was the cancelled operation's only.
  try {
    fb::Query wrong(&database_, &transaction_);
    wrong.SetSql({"SELECT NIE_MA FROM CZEKA"});
    wrong.Open();
    FAIL() << "an unknown column was read";
  } catch (const fb::FirebirdError& e) {
    EXPECT_EQ(std::string(e.what()).find("No answer"), std::string::npos) << e.what();
  }
  ExpectConnectionServes();
}

TEST_F(CancelTest, ACancelledBlockKeepsTheRowsThatRanAndCallsNoneAgain) {
  database_.Open();
  HoldRow(2);
  fb::StoredProc procedure(&database_, &transaction_, "SP_CZEKA");
  fb::ProcedureBlock block(procedure, 3, 64);
  for (int id = 1; id <= 3; ++id) {
    block.Input(0).SetInteger(id);
    ASSERT_TRUE(block.Add());
  }
  std::size_t ran = 0;
  const std::optional<fb::FirebirdError> error = RunWaiting([&] { ran = block.Execute(); }, true);
  ASSERT_FALSE(error.has_value()) << error->what();
  EXPECT_EQ(ran, 1u);
  ASSERT_TRUE(block.Cancellation().has_value()) << "the block's cancel was lost";
  EXPECT_TRUE(block.Cancellation()->Cancelled()) << block.Cancellation()->what();
  // Row 1 kept its work; the cancelled row 2 and row 3 did nothing.
  transaction_.Commit();
  holder_->Rollback();
  for (const auto& [id, v] : {std::pair{1, "1"}, {2, "0"}, {3, "0"}})
    EXPECT_EQ(db_->Scalar("SELECT V FROM CZEKA WHERE ID = " + std::to_string(id)), v) << id;
  // The next run of the block starts without it.
  block.Input(0).SetInteger(3);
  ASSERT_TRUE(block.Add());
  EXPECT_EQ(block.Execute(), 1u);
  EXPECT_FALSE(block.Cancellation().has_value());
  ExpectConnectionServes();
}

}  // namespace
