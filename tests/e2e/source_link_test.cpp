// The link to Subiekt GT failing under a whole run: the importer reaches the
// stand-in through a TCP relay of the test's own, which cuts or freezes the
// link when a chosen text passes it (a query on its way to the server, or a
// value inside an answer), so that the fault lands at a known point of the
// run without any timing. A frozen link keeps the connection open and says
// nothing more, as a server or network that stopped answering. The run must
// end as a stopped run does, in bounded time, and a rerun with the link back
// must leave Solvo as an undisturbed run leaves it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "importcore/komunikaty_okna.h"
#include "platform/firebird/query.h"
#include "platform/firebird/transaction.h"
#include "tests/support/host_run.h"
#include "tests/support/scripted_host.h"
#include "tests/support/solvo_test_db.h"
#include "tests/support/stopped_run.h"
#include "tests/support/subiekt_test_db.h"
#include "tests/support/tcp_relay.h"

namespace {

using testing_support::BackgroundHostRun;
using testing_support::HostRun;
using testing_support::RelayCounts;
using testing_support::RelayWay;
using testing_support::ScriptedHost;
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

// Where the frozen-link tests freeze the link: the text whose passage
// freezes it, and which way it travels.
struct Zamrozenie {
  const char* name;
  RelayWay way;
  const char* text;
};
constexpr Zamrozenie kZamrozenia[] = {
    {"while the products are read", RelayWay::kFromTarget, kZnacznikTowaru},
    {"at the first month the invoices' removal reads", RelayWay::kToTarget, kZapytanieMiesiaca},
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Sets the importer's bound on a silent source for the importers the test
// starts, and takes it back. Ten seconds: far beyond any answer of the
// small stand-in, even on a busy machine, and short enough to wait for.
class CiszaZrodla {
 public:
  explicit CiszaZrodla(int sekundy) {
    setenv("SUBIEKTGT_IMPORT_CZAS_ODPOWIEDZI_ZRODLA", std::to_string(sekundy).c_str(), 1);
  }
  ~CiszaZrodla() { unsetenv("SUBIEKTGT_IMPORT_CZAS_ODPOWIEDZI_ZRODLA"); }
  CiszaZrodla(const CiszaZrodla&) = delete;
  CiszaZrodla& operator=(const CiszaZrodla&) = delete;
};

bool AnyContains(const std::vector<testing_support::TranscriptEntry>& entries,
                 const std::string& text) {
  return std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
    return e.text && e.text->find(text) != std::string::npos;
  });
}

std::int64_t EndParam(const HostRun& run) {
  const auto koniec = run.Named("WM_IMPORT_KONIEC");
  return koniec.size() == 1 ? koniec[0]->wParam : -1;
}

class SourceLinkTest : public ::testing::Test {
 protected:
  // What the tests share is made by the first one that runs, not in
  // SetUpTestSuite: a failure there would only mark the tests skipped.
  static void Prepare() {
    if (!subiekt_) {
      subiekt_ = SubiektTestDb::Create("lacze_zrodla", 2).release();
      subiekt_->Execute("UPDATE dbo.tw__towar SET tw_nazwa = '" + std::string(kZnacznikTowaru) +
                        "' WHERE tw_id = 150; UPDATE dbo.kh__kontrahent SET kh_uwagi = '" +
                        kZnacznikKontrahenta + "' WHERE kh_id = 25;");
      relay_ = new TcpRelay("127.0.0.1", 5432);
      dsn_ = new std::string(subiekt_->DataSourceThrough(relay_->Port()));
    }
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
  void SetUp() override {
    if (!undisturbed_) {
      ASSERT_NO_FATAL_FAILURE(Prepare());
    }
    ResetRelay();
  }
  // Drops whatever the relay holds and lets everything through again.
  static void ResetRelay() {
    relay_->Kill();
    relay_->Resume();
    relay_->Thaw();
  }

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
    testing_support::ExpectWorkingLogStopped(LogDir(solvo), what);
  }

  // A rerun with the link back finishes, and Solvo holds what an import and
  // its rerun without a fault leave.
  static void ExpectRerunConverges(SolvoTestDb& solvo, const std::string& what) {
    ResetRelay();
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

TEST_F(SourceLinkTest, AFrozenLinkIsGivenUpAfterTheSilenceLimitAndARerunConverges) {
  for (const Zamrozenie& c : kZamrozenia) {
    ResetRelay();
    auto solvo = NewSolvo();
    const int before = relay_->Counts().triggered;
    relay_->FreezeWhen(c.way, c.text);
    HostRun run;
    {
      const CiszaZrodla cisza(10);
      run = Run(*solvo);
    }
    EXPECT_EQ(relay_->Counts().triggered, before + 1) << c.name;
    ExpectStopped(run, *solvo, c.name);
    EXPECT_TRUE(AnyContains(run.transcript, "No answer from data source '" + *dsn_ +
                                                "' for 10 s; the connection was given up"))
        << c.name << run.out;
    ExpectRerunConverges(*solvo, c.name);
  }
}

// The host's TERMINATE reaches a run that waits on a frozen link long
// before the silence limit (300 s by default) would.
TEST_F(SourceLinkTest, TerminateEndsARunWaitingOnAFrozenLinkAndARerunConverges) {
  for (const Zamrozenie& c : kZamrozenia) {
    ResetRelay();
    auto solvo = NewSolvo();
    const int before = relay_->Counts().triggered;
    relay_->FreezeWhen(c.way, c.text);
    {
      ScriptedHost host(solvo->Directory() + "/run", solvo->ConnectString());
      ASSERT_TRUE(host.Send(WM_INI, 3, 5));
      const auto idBlokady = host.Start(550);
      ASSERT_TRUE(idBlokady.has_value());
      ASSERT_GT(*idBlokady, 0);
      ASSERT_TRUE(relay_->WaitUntil([&](const RelayCounts& n) {
        return n.triggered == before + 1;
      })) << c.name;
      ASSERT_TRUE(host.Send(WM_TERMINATE));
      ASSERT_TRUE(host.WaitFor("WM_IMPORT_KONIEC")) << c.name << ": no end within a minute";
      EXPECT_EQ(host.Named("WM_IMPORT_KONIEC").at(0).wParam, 1) << c.name;
      const std::vector<std::string> linie = host.LogLines();
      EXPECT_TRUE(Has(linie, "IMPORT PRZERWANY!")) << c.name;
      EXPECT_FALSE(Has(linie, "Cały import zakończony pomyślnie!")) << c.name;
      // The interrupted read is the stop itself, not a fault to report.
      const auto bledy = host.Named("WM_BLAD");
      EXPECT_TRUE(bledy.empty()) << c.name << ": " << bledy.at(0).text.value_or("");
      ASSERT_TRUE(host.Send(WM_TERMINATED));
      ASSERT_TRUE(host.Send(WM_KONIEC));
      const host::ExitStatus status = host.WaitForExit();
      EXPECT_EQ(status.signal, 0) << c.name << status.Describe();
      EXPECT_EQ(status.code, 0) << c.name << status.Describe();
    }
    testing_support::ExpectWorkingLogStopped(LogDir(*solvo), c.name);
    ExpectRerunConverges(*solvo, c.name);
  }
}

// START connects to the source itself: a login that hears nothing is start
// error 1 once the bound has passed, and takes no lock.
TEST_F(SourceLinkTest, ALoginThatHearsNothingIsStartErrorOne) {
  auto solvo = NewSolvo();
  relay_->Freeze();
  HostRun run;
  {
    const CiszaZrodla cisza(10);
    run = Run(*solvo);
  }
  EXPECT_EQ(run.exitCode, 1) << run.out;
  ASSERT_EQ(run.Named("START_RESULT").size(), 1u) << run.out;
  EXPECT_EQ(run.Named("START_RESULT")[0]->result, 0);
  const auto lines = run.LogLines();
  ASSERT_GE(lines.size(), 1u) << run.out;
  EXPECT_EQ(lines[0], "Występił problem z połączenie z bazą Subiekt'a (" + *dsn_ + ")");
  EXPECT_EQ(EndParam(run), 1);
  EXPECT_EQ(solvo->Scalar("SELECT COUNT(*) FROM BLOKADY"), "0");
}
