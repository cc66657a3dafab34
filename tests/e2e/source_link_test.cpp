// The link to Subiekt GT failing under a whole run through solvo-host: the
// importer reaches the stand-in through a TCP relay of the test's own, which
// cuts the link when a chosen text passes it (a query on its way to the
// server, or a value inside an answer), so that the cut lands at a known
// point of the run without any timing. The run must end as a stopped run
// does, and a rerun with the link back must leave Solvo as an undisturbed
// run leaves it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/firebird/query.h"
#include "platform/firebird/transaction.h"
#include "tests/support/host_run.h"
#include "tests/support/solvo_test_db.h"
#include "tests/support/subiekt_test_db.h"
#include "tests/support/tcp_relay.h"

namespace {

using testing_support::BackgroundHostRun;
using testing_support::HostRun;
using testing_support::RelayCounts;
using testing_support::RelayWay;
using testing_support::SolvoTestDb;
using testing_support::SubiektTestDb;
using testing_support::TcpRelay;

using Contents = std::map<std::string, std::vector<std::string>>;

// Values the stand-in (scale 2) is given so that a cut can wait for them in
// the answers: the name of product 150 of 200, past the first hundred rows
// that a driver reading in blocks of a hundred takes in its first round
// trip, and the remarks of customer 25 of 100.
constexpr const char* kZnacznikTowaru = "ZNACZNIK-TOWARU-150";
constexpr const char* kZnacznikKontrahenta = "ZNACZNIK-KONTRAHENTA-25";
// The invoices' removal reads the source's documents month by month.
constexpr const char* kZapytanieMiesiaca = "MONTH(DOK.DOK_DATAWYST)";

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::int64_t EndParam(const HostRun& run) {
  const auto koniec = run.Named("WM_IMPORT_KONIEC");
  return koniec.size() == 1 ? koniec[0]->wParam : -1;
}

class SourceLinkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    subiekt_ = SubiektTestDb::Create("lacze_zrodla", 2).release();
    subiekt_->Execute("UPDATE dbo.tw__towar SET tw_nazwa = '" + std::string(kZnacznikTowaru) +
                      "' WHERE tw_id = 150; UPDATE dbo.kh__kontrahent SET kh_uwagi = '" +
                      kZnacznikKontrahenta + "' WHERE kh_id = 25;");
    relay_ = new TcpRelay("127.0.0.1", 5432);
    dsn_ = new std::string(subiekt_->DataSourceThrough(relay_->Port()));
    // An import and its rerun, as the cut run and its rerun are two runs.
    auto solvo = NewSolvo();
    for (int runda = 0; runda < 2; ++runda) {
      const HostRun run = Run(*solvo);
      ASSERT_EQ(run.exitCode, 0) << run.out;
    }
    undisturbed_ = new Contents(solvo->Contents());
  }
  static void TearDownTestSuite() {
    delete undisturbed_;
    delete dsn_;
    delete relay_;
    delete subiekt_;
  }
  void SetUp() override { relay_->Resume(); }

  // A Solvo database with a full import configured, every option on: each
  // test's has the same name, so that it shows the same log directory.
  // Product 50 was imported before and has changed since: a test can hold
  // its update with a row lock.
  static std::unique_ptr<SolvoTestDb> NewSolvo() {
    auto solvo = SolvoTestDb::Create("lacze_zrodla");
    solvo->Execute(
        {"INSERT INTO TOWARY (ID, NAZWA) VALUES (900001, 'stara nazwa')",
         "INSERT INTO IMPEKSP (IDIMPEKSP, IDLICZ, IDTABELI, IDOUT, IDSYSTEMOUT, WERSJAZRODLA) "
         "VALUES (GEN_ID(IDIMPEKSP_ID, 1), 900001, 42, '50', 5, 1)",
         "INSERT INTO KONTRAHENT (ID, SKROTNAZWY, PELNANAZWA, IDODDZIALU) VALUES "
         "(900000, 'PARAGONY', 'Klient detaliczny', 1)",
         "INSERT INTO KONFIMPORT (IDKONFIMPORT, IDODDZIALU, IDOPERATORA, SERWER, LOGIN, HASLO, "
         "OPCJE, OPCJEIMPORTU, OPCJEAKTUALIZACJI, KATALOG1, OKRESANALIZY, WERSJAZRODLA, "
         "NAZWASKROTKON) VALUES (5, 1, 1, '" +
             *dsn_ + "', 'subiekt', 'subiekt', 1, " + std::to_string(126 + (1 << 21)) + ", 0, '" +
             LogDir(*solvo) + "', 12, 1, 'PARAGONY')"});
    return solvo;
  }
  static std::string LogDir(SolvoTestDb& solvo) { return solvo.Directory() + "/log/"; }
  static std::string Arguments(SolvoTestDb& solvo) {
    return "--db '" + solvo.ConnectString() + "' --session 3 --config 5 --op 550";
  }
  static HostRun Run(SolvoTestDb& solvo) {
    solvo.Execute({"DELETE FROM BLOKADY"});
    return testing_support::RunHost(solvo.Directory() + "/run", Arguments(solvo));
  }

  // The run stopped as a run stops on an error: the host heard of it, the
  // logs end with the abort block, and the working log is left behind.
  static void ExpectStopped(const HostRun& run, SolvoTestDb& solvo, const std::string& what) {
    EXPECT_EQ(run.exitCode, 1) << what << run.out;
    EXPECT_EQ(run.out.find("killed by signal"), std::string::npos) << what << run.out;
    EXPECT_EQ(run.out.find("did not exit"), std::string::npos) << what << run.out;
    EXPECT_EQ(EndParam(run), 1) << what;
    const std::vector<std::string> lines = run.LogLines();
    EXPECT_TRUE(Has(lines, "IMPORT PRZERWANY!")) << what;
    EXPECT_FALSE(Has(lines, "Cały import zakończony pomyślnie!")) << what;
    // The driver's own words on the lost connection reach the host.
    bool zgloszony = false;
    for (const auto* e : run.Named("WM_BLAD"))
      zgloszony |= e->text && e->text->find("connection") != std::string::npos;
    EXPECT_TRUE(zgloszony) << what << ": no error tells of the lost connection\n" << run.out;
    std::ifstream plik(LogDir(solvo) + "subiektGT_ODDZIAL#1_PRACUJE.log");
    const std::string tresc(std::istreambuf_iterator<char>(plik), {});
    const std::string koniec = "\nIMPORT PRZERWANY!\n\n";
    ASSERT_GE(tresc.size(), koniec.size()) << what;
    EXPECT_EQ(tresc.substr(tresc.size() - koniec.size()), koniec) << what;
  }

  // A rerun with the link back finishes, and Solvo holds what an import and
  // its rerun without a fault leave.
  static void ExpectRerunConverges(SolvoTestDb& solvo, const std::string& what) {
    relay_->Resume();
    const HostRun rerun = Run(solvo);
    EXPECT_EQ(rerun.exitCode, 0) << what << rerun.out;
    EXPECT_TRUE(Has(rerun.LogLines(), "Cały import zakończony pomyślnie!")) << what;
    const Contents now = solvo.Contents();
    for (const auto& [tabela, wiersze] : *undisturbed_) {
      const auto it = now.find(tabela);
      ASSERT_NE(it, now.end()) << what << ": " << tabela;
      EXPECT_EQ(it->second, wiersze) << what << ": " << tabela;
    }
  }

  static SubiektTestDb* subiekt_;
  static TcpRelay* relay_;
  static std::string* dsn_;
  static Contents* undisturbed_;
};

SubiektTestDb* SourceLinkTest::subiekt_ = nullptr;
TcpRelay* SourceLinkTest::relay_ = nullptr;
std::string* SourceLinkTest::dsn_ = nullptr;
Contents* SourceLinkTest::undisturbed_ = nullptr;

TEST_F(SourceLinkTest, ACutMidRunStopsItCleanlyAndARerunConverges) {
  struct Case {
    const char* name;
    // Arms the cut; `then`, when given, runs once the first trigger acted.
    std::function<void(TcpRelay&)> arm;
    std::function<void(TcpRelay&)> then = {};
  };
  const Case cases[] = {
      {"while the products are read",
       [](TcpRelay& r) { r.KillWhen(RelayWay::kFromTarget, kZnacznikTowaru); }},
      {"while the customers are read, the products done",
       [](TcpRelay& r) { r.KillWhen(RelayWay::kFromTarget, kZnacznikKontrahenta); }},
      {"at the second month the invoices' removal reads",
       [](TcpRelay& r) { r.FreezeWhen(RelayWay::kToTarget, kZapytanieMiesiaca); },
       [](TcpRelay& r) {
         r.KillWhen(RelayWay::kToTarget, kZapytanieMiesiaca);
         r.Thaw();
       }},
      {"as the payments' removal reads the settlements",
       [](TcpRelay& r) { r.KillWhen(RelayWay::kToTarget, "SELECT NZS_ID"); }},
  };
  for (const Case& c : cases) {
    relay_->Resume();
    const int before = relay_->Counts().triggered;
    auto solvo = NewSolvo();
    c.arm(*relay_);
    HostRun cut;
    {
      BackgroundHostRun run(solvo->Directory() + "/run", Arguments(*solvo));
      if (c.then) {
        ASSERT_TRUE(relay_->WaitUntil([&](const RelayCounts& n) {
          return n.triggered == before + 1;
        })) << c.name;
        c.then(*relay_);
      }
      cut = run.Finish();
    }
    EXPECT_EQ(relay_->Counts().triggered, before + (c.then ? 2 : 1)) << c.name;
    ExpectStopped(cut, *solvo, c.name);
    ExpectRerunConverges(*solvo, c.name);
  }
}

// The products' rows have all been read and the run is writing them (held
// on product 50 by a row lock) when the link goes: the phase ends on the
// rows it holds, and the next read of the source fails.
TEST_F(SourceLinkTest, ACutWhileAPhaseWritesStopsTheRunAtTheNextReadAndARerunConverges) {
  auto solvo = NewSolvo();
  auto blokada = std::make_unique<fb::Transaction>(&solvo->Admin(), fb::EndAction::Rollback);
  fb::Query zajmij(&solvo->Admin(), blokada.get());
  zajmij.SetSql({"UPDATE TOWARY SET NAZWA = 'zajęta' WHERE ID = 900001"});
  zajmij.ExecSQL();

  BackgroundHostRun run(solvo->Directory() + "/run", Arguments(*solvo));
  // The run is writing products once a call of their procedure is under way.
  bool pisze = false;
  for (int i = 0; i < 1200 && !pisze; ++i) {
    pisze = solvo->Scalar(
                "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                "MON$SQL_TEXT CONTAINING 'SP_IMPORTUJTOWAR'") != "0";
    if (!pisze) usleep(50'000);
  }
  ASSERT_TRUE(pisze) << "the run did not get to the products";
  relay_->Kill();
  blokada->Rollback();
  const HostRun cut = run.Finish();
  ExpectStopped(cut, *solvo, "held");
  // The products phase ended on the rows it had read.
  EXPECT_TRUE(cut.HasLogLine("  Nowych: 199, starych: 0, zaktualizowanych: 1")) << cut.out;
  ExpectRerunConverges(*solvo, "held");
}

}  // namespace
