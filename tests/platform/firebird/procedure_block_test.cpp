// Several procedure calls in one round trip, against the real server: what a
// block stores and answers is what one call per row stores and answers, and
// a failing row leaves things as the calls before it left them.
#include "platform/firebird/procedure_block.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/firebird/database.h"
#include "platform/firebird/error.h"
#include "platform/firebird/query.h"
#include "platform/firebird/stored_proc.h"
#include "platform/firebird/transaction.h"
#include "platform/time/datetime.h"
#include "tests/support/solvo_test_db.h"

namespace {

using testing_support::SolvoTestDb;
using testing_support::SysdbaPassword;

struct Row {
  int nr;
  std::optional<std::string> nazwa;
  double kwota;
  double ilosc;
  dt::DateTime kiedy;
  std::optional<std::string> opis;
  int mala;
};

class ProcedureBlockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = SolvoTestDb::Create("procedure_block").release();
    db_->Execute({
        "CREATE TABLE BLOK (NR INTEGER, NAZWA VARCHAR(20), KWOTA NUMERIC(15,2), "
        "ILOSC NUMERIC(9,3), KIEDY DATE, OPIS BLOB SUB_TYPE TEXT, MALA SMALLINT)",
        "CREATE EXCEPTION E_BLOK 'blok'",
        "CREATE PROCEDURE SP_BLOK (ANR INTEGER, ANAZWA VARCHAR(20), AKWOTA NUMERIC(15,2), "
        "AILOSC NUMERIC(9,3), AKIEDY DATE, AOPIS BLOB SUB_TYPE TEXT, AMALA SMALLINT) "
        "RETURNS (OID INTEGER, ODLUGOSC INTEGER) AS BEGIN "
        "INSERT INTO BLOK VALUES (:ANR, :ANAZWA, :AKWOTA, :AILOSC, :AKIEDY, :AOPIS, :AMALA); "
        "IF (AMALA < 0) THEN EXCEPTION E_BLOK 'odmowa ' || ANR; "
        "OID = ANR * 10; ODLUGOSC = CHAR_LENGTH(AOPIS); END",
    });
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  void SetUp() override {
    db_->Execute({"DELETE FROM BLOK"});
    database_.databaseName = db_->ConnectString();
    database_.params = {"user_name=sysdba", "password=" + SysdbaPassword(), "lc_ctype=WIN1250"};
    database_.Open();
  }

  static void Set(fb::Value& v, const std::optional<std::string>& text) {
    if (text) {
      v.SetString(*text);
    } else {
      v.Clear();
    }
  }
  // The row's inputs, in declared order, through `input`.
  template <class Input>
  static void SetInputs(const Row& r, int nr, Input input) {
    input(0).SetInteger(nr);
    Set(input(1), r.nazwa);
    input(2).SetFloat(r.kwota);
    input(3).SetFloat(r.ilosc);
    input(4).SetDateTime(r.kiedy);
    Set(input(5), r.opis);
    input(6).SetInteger(r.mala);
  }
  // One call per row; its outputs, or the error that ended the calls.
  std::vector<std::pair<int, int>> OneByOne(const std::vector<Row>& rows, int first,
                                            std::string* error = nullptr) {
    fb::StoredProc sp(&database_, &transaction_, "SP_BLOK");
    std::vector<std::pair<int, int>> outputs;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SetInputs(rows[i], first + static_cast<int>(i),
                [&](std::size_t j) -> fb::Value& { return sp.Params(2 + j); });
      try {
        sp.ExecProc();
      } catch (const fb::FirebirdError& e) {
        if (error) *error = e.what();
        break;
      }
      outputs.emplace_back(sp.Params(0).AsInteger(), sp.Params(1).AsInteger());
    }
    return outputs;
  }
  // What the table holds of rows from..to, one line each, NR left out.
  std::string Stored(int from, int to) {
    fb::Query q(&database_, &transaction_);
    q.SetSql({"SELECT NAZWA, NAZWA IS NULL, KWOTA, ILOSC, KIEDY, OPIS, OPIS IS NULL, MALA",
              "FROM BLOK WHERE NR BETWEEN :OD AND :DO ORDER BY NR"});
    q.ParamByName("OD").SetInteger(from);
    q.ParamByName("DO").SetInteger(to);
    std::string text;
    for (q.Open(); !q.Eof(); q.Next()) {
      for (std::size_t i = 0; i < q.FieldCount(); ++i) text += q.Field(i).AsString() + "|";
      text += "\n";
    }
    return text;
  }

  static SolvoTestDb* db_;
  fb::Database database_;
  fb::Transaction transaction_{&database_, fb::EndAction::Rollback};
};

SolvoTestDb* ProcedureBlockTest::db_ = nullptr;

std::vector<Row> SampleRows() {
  const dt::DateTime kiedy = dt::EncodeDateTime(2026, 12, 11, 13, 5, 7);
  return {
      {0, "Zażółć", 1234.565, 2.0005, kiedy, "gęślą jaźń\r\nłódź", 1},
      {0, std::nullopt, -0.125, 0, 0, std::nullopt, 2},
      {0, "", 0.005, -1.5, kiedy + 1.5, "", 0},
      {0, "dwadzieścia znaków..", 1e9, 999999.999, kiedy, std::string(300, 'x'), 32767},
      {0, "ą", 0.1, 0.1, kiedy, "ż", -0},
  };
}

TEST_F(ProcedureBlockTest, BlocksStoreAndAnswerWhatOneCallPerRowDoes) {
  std::vector<Row> rows;
  for (int i = 0; i < 3; ++i) {
    for (const Row& r : SampleRows()) rows.push_back(r);
  }
  // Row nr answers nr · 10: the block's rows are numbered from 101.
  std::vector<std::pair<int, int>> expected = OneByOne(rows, 1);
  for (auto& output : expected) output.first += 1000;

  fb::StoredProc sp(&database_, &transaction_, "SP_BLOK");
  fb::ProcedureBlock block(sp, 6, 512);
  ASSERT_EQ(block.Capacity(), 6u);
  std::vector<std::pair<int, int>> outputs;
  auto run = [&] {
    const std::size_t taken = block.Rows();
    ASSERT_EQ(block.Execute(), taken);
    for (std::size_t r = 0; r < taken; ++r)
      outputs.emplace_back(block.Output(r, 0).AsInteger(), block.Output(r, 1).AsInteger());
  };
  // Blocks of 6, 6 and 3 rows: a smaller one is prepared when first needed.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SetInputs(rows[i], 101 + static_cast<int>(i),
              [&](std::size_t j) -> fb::Value& { return block.Input(j); });
    ASSERT_TRUE(block.Add()) << i;
    if (block.Rows() == block.Capacity()) run();
  }
  run();
  EXPECT_EQ(outputs, expected);
  EXPECT_EQ(block.Rows(), 0u);
  EXPECT_EQ(Stored(101, 200), Stored(1, 100));
  // The last row of a block keeps its work too.
  transaction_.Commit();
  EXPECT_EQ(db_->Scalar("SELECT COUNT(*) FROM BLOK WHERE NR = 115"), "1");
}

TEST_F(ProcedureBlockTest, AFailingRowStopsTheBlockAfterTheRowsBeforeItWithTheirWorkKept) {
  std::vector<Row> rows;
  for (const Row& r : SampleRows()) rows.push_back(r);
  for (const Row& r : SampleRows()) rows.push_back(r);
  rows[5].mala = -1;  // the sixth row fails

  std::string oneByOneError;
  const auto oneByOne = OneByOne(rows, 1, &oneByOneError);
  ASSERT_EQ(oneByOne.size(), 5u);
  ASSERT_FALSE(oneByOneError.empty());
  transaction_.Rollback();

  fb::StoredProc sp(&database_, &transaction_, "SP_BLOK");
  fb::ProcedureBlock block(sp, 8, 512);
  for (std::size_t i = 0; i < 8; ++i) {
    SetInputs(rows[i], 1 + static_cast<int>(i),
              [&](std::size_t j) -> fb::Value& { return block.Input(j); });
    ASSERT_TRUE(block.Add());
  }
  ASSERT_EQ(block.Execute(), 5u);
  for (std::size_t r = 0; r < 5; ++r)
    EXPECT_EQ(block.Output(r, 0).AsInteger(), oneByOne[r].first) << r;
  // The five rows before it are stored, the failing one's insert is undone
  // and the rows after it did not run.
  EXPECT_NE(Stored(1, 5), "");
  EXPECT_EQ(Stored(6, 8), "");
  // Called on its own, that row fails as it fails in one call per row.
  std::string alone;
  OneByOne({rows[5]}, 6, &alone);
  EXPECT_EQ(alone, oneByOneError);
  EXPECT_EQ(alone.find("At block"), std::string::npos) << alone;
  transaction_.Commit();
  EXPECT_EQ(db_->Scalar("SELECT LIST(NR) FROM (SELECT NR FROM BLOK ORDER BY NR)"), "1,2,3,4,5");
}

TEST_F(ProcedureBlockTest, AValueThatCannotTravelInTheBlockIsNotTaken) {
  fb::StoredProc sp(&database_, &transaction_, "SP_BLOK");
  fb::ProcedureBlock block(sp, 8, 16);
  Row r = SampleRows()[0];
  struct Case {
    std::optional<std::string> nazwa, opis;
    bool taken;
  };
  const Case cases[] = {
      {"a", std::string(16, 'x'), true},
      {"a", std::string(17, 'x'), false},  // longer than the blob's room
      {"a", "żżżżżżżżżżżżżżżż", true},     // 16 letters, 16 bytes on the server
      {std::string(21, 'n'), "x", false},  // longer than VARCHAR(20)
      {std::string(20, 'n'), std::nullopt, true},
  };
  std::size_t taken = 0;
  for (const Case& c : cases) {
    r.nazwa = c.nazwa;
    r.opis = c.opis;
    SetInputs(r, 1, [&](std::size_t j) -> fb::Value& { return block.Input(j); });
    EXPECT_EQ(block.Add(), c.taken) << c.nazwa.value_or("") << "/" << c.opis.value_or("");
    if (c.taken) ++taken;
    EXPECT_EQ(block.Rows(), taken);
  }
  EXPECT_EQ(block.Execute(), taken);
  EXPECT_EQ(block.Output(1, 1).AsInteger(), 16);  // the Polish letters
}

TEST_F(ProcedureBlockTest, BeforeUseComesBeforeEachUseOfTheTransactionButNotAtItsEnd) {
  int uses = 0;
  transaction_.beforeUse = [&uses] { ++uses; };
  fb::StoredProc sp(&database_, &transaction_, "SP_BLOK");
  fb::ProcedureBlock block(sp, 8, 512);
  block.Prepare();  // reads the parameter list: one statement
  EXPECT_EQ(uses, 1);
  SetInputs(SampleRows()[0], 1, [&](std::size_t j) -> fb::Value& { return block.Input(j); });
  ASSERT_TRUE(block.Add());
  EXPECT_EQ(uses, 1);
  block.Execute();
  EXPECT_EQ(uses, 2);
  transaction_.Commit();
  EXPECT_EQ(uses, 3);
  fb::Query q(&database_, &transaction_);
  q.SetSql({"SELECT COUNT(*) FROM BLOK"});
  q.Open();
  EXPECT_EQ(uses, 4);
  transaction_.Rollback();
  EXPECT_EQ(uses, 5);
  // A hook that raises stops the use.
  transaction_.beforeUse = [] { throw std::runtime_error("nie teraz"); };
  EXPECT_THROW(q.Open(), std::runtime_error);
  // Ending the transaction with its connection asks nothing.
  transaction_.beforeUse = [&uses] { ++uses; };
  transaction_.Start();
  database_.Close();
  EXPECT_EQ(uses, 5);
}

}  // namespace
