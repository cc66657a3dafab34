// A run whose Solvo call does not come back: it waits on a row lock another
// transaction holds, or its link to the server freezes or breaks while it
// waits. TERMINATE ends such a run at once as a stopped run, a link that
// stays silent is given up after the answer limit with an error, a broken
// link ends the run with an error, and a rerun then converges to what an
// undisturbed run leaves in Solvo. The run is held at product 50 of its
// products phase by a lock the test holds; the faulty links go through a
// relay between the importer and the server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "importcore/komunikaty_okna.h"
#include "platform/firebird/query.h"
#include "platform/firebird/transaction.h"
#include "tests/support/held_run.h"
#include "tests/support/scripted_host.h"
#include "tests/support/stopped_run.h"
#include "tests/support/tcp_relay.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HeldRun;
using testing_support::ScriptedHost;
using testing_support::SolvoTestDb;
using testing_support::TcpRelay;

constexpr int kSesja = 3;
constexpr int kPelnyImport = 550;
constexpr int kPortFirebirda = 3050;

std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// What Solvo holds of the imported products, without what the server's
// generators and clock decide: each product's columns with its link to the
// source, sorted.
std::vector<std::string> Towary(SolvoTestDb& solvo) {
  const std::vector<std::string> kolumny = solvo.Column(
      "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TOWARY' "
      "AND RDB$FIELD_NAME NOT IN ('ID', 'DATAWPISU', 'DATAMODYFIKACJI') "
      "ORDER BY RDB$FIELD_POSITION");
  std::string wiersz = "COALESCE(I.IDOUT, '-') || '/' || COALESCE(I.WERSJAZRODLA, '-')";
  for (const std::string& k : kolumny) wiersz += " || '|' || COALESCE(T." + k + ", '-')";
  std::vector<std::string> wiersze =
      solvo.Column("SELECT " + wiersz +
                   " FROM TOWARY T LEFT JOIN IMPEKSP I ON I.IDLICZ = T.ID AND I.IDTABELI = 42");
  std::sort(wiersze.begin(), wiersze.end());
  return wiersze;
}

class SolvoLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { run_ = std::make_unique<HeldRun>(TestName()); }

  // The Solvo database as the importer reaches it through `relay`.
  std::string PrzezPrzekaznik(const TcpRelay& relay) {
    return "localhost/" + std::to_string(relay.Port()) + ":" + run_->Solvo().Path();
  }

  // Starts the importer on `connectString` and the run of configuration 5,
  // and waits until its products phase has begun.
  void Uruchom(const std::string& connectString) {
    host_ = std::make_unique<ScriptedHost>(run_->Solvo().Directory() + "/run", connectString);
    ASSERT_TRUE(host_->Send(WM_INI, kSesja, HeldRun::kKonfiguracja));
    const auto idBlokady = host_->Start(kPelnyImport);
    ASSERT_TRUE(idBlokady.has_value());
    ASSERT_GT(*idBlokady, 0);
    ASSERT_TRUE(host_->WaitFor("WM_ETAP"));
  }

  // Waits until the importer's statement has been waiting on the test's row
  // lock for a second.
  void CzekajNaBlokade() {
    const std::string czeka =
        "SELECT COUNT(*) FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A "
        "ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID WHERE A.MON$REMOTE_PID = " +
        std::to_string(host_->ImporterPid()) +
        " AND S.MON$STATE = 1 AND DATEDIFF(SECOND FROM S.MON$TIMESTAMP TO CURRENT_TIMESTAMP) >= 1";
    const auto koniec = std::chrono::steady_clock::now() + 60s;
    while (run_->Solvo().Scalar(czeka) == "0") {
      ASSERT_LT(std::chrono::steady_clock::now(), koniec) << "the run did not wait on the lock";
      ASSERT_FALSE(host_->Status().has_value()) << host_->Status()->Describe();
      std::this_thread::sleep_for(100ms);
    }
  }

  // The run ended as a stopped run: the end message says so, the run log and
  // the working log end with the abort block.
  void OczekujPrzerwanegoImportu() {
    ASSERT_TRUE(host_->WaitFor("WM_IMPORT_KONIEC")) << "the run did not end";
    testing_support::ExpectStoppedRun(*host_, run_->LogDir());
  }

  // The errors the run reported, one text each.
  std::vector<std::string> Bledy() const {
    std::vector<std::string> teksty;
    for (const auto& e : host_->Named("WM_BLAD")) teksty.push_back(e.text.value_or(""));
    return teksty;
  }

  // The host's end of a run: TERMINATED and KONIEC, after which the
  // importer ends by itself.
  void Zakoncz() {
    ASSERT_TRUE(host_->Send(WM_TERMINATED).has_value());
    ASSERT_TRUE(host_->Send(WM_KONIEC).has_value());
    const host::ExitStatus status = host_->WaitForExit();
    EXPECT_EQ(status.signal, 0) << status.Describe();
    EXPECT_EQ(status.code, 0) << status.Describe();
  }

  std::unique_ptr<HeldRun> run_;
  std::unique_ptr<ScriptedHost> host_;
};

TEST_F(SolvoLinkTest, TerminateCancelsACallWaitingOnALockAndTheRunStops) {
  ASSERT_NO_FATAL_FAILURE(Uruchom(run_->Solvo().ConnectString()));
  ASSERT_NO_FATAL_FAILURE(CzekajNaBlokade());
  ASSERT_TRUE(host_->Send(WM_TERMINATE).has_value());
  // The lock is still held: nothing but the cancel ends the wait.
  OczekujPrzerwanegoImportu();
  // The stop the host asked for is no error of the row that waited.
  EXPECT_TRUE(Bledy().empty()) << Bledy().front();
  Zakoncz();
  EXPECT_EQ(run_->JestUruchomiony(), "-1");
  // Nothing of the stopped pass was kept.
  EXPECT_EQ(run_->Towary(), "1");
}

TEST_F(SolvoLinkTest, TerminateEndsARunWhoseSolvoLinkHasFrozen) {
  TcpRelay relay("localhost", kPortFirebirda);
  ASSERT_NO_FATAL_FAILURE(Uruchom(PrzezPrzekaznik(relay)));
  ASSERT_NO_FATAL_FAILURE(CzekajNaBlokade());
  relay.Freeze();
  run_->Release();  // the answer is on its way, and stays in the relay
  ASSERT_TRUE(host_->Send(WM_TERMINATE).has_value());
  OczekujPrzerwanegoImportu();
  // The cancel went unanswered too, and the link was cut.
  const std::vector<std::string> bledy = Bledy();
  ASSERT_FALSE(bledy.empty());
  EXPECT_NE(bledy.front().find("the connection was closed"), std::string::npos) << bledy.front();
  Zakoncz();
}

TEST_F(SolvoLinkTest, ASilentSolvoLinkIsGivenUpAndTheRunEndsWithAnError) {
  TcpRelay relay("localhost", kPortFirebirda);
  {
    // The importer takes the limit from the environment it starts in.
    struct TLimit {
      TLimit() { setenv("SUBIEKTGT_IMPORT_CZAS_ODPOWIEDZI_SOLVO", "10", 1); }
      ~TLimit() { unsetenv("SUBIEKTGT_IMPORT_CZAS_ODPOWIEDZI_SOLVO"); }
    } limit;
    ASSERT_NO_FATAL_FAILURE(Uruchom(PrzezPrzekaznik(relay)));
  }
  ASSERT_NO_FATAL_FAILURE(CzekajNaBlokade());
  relay.Freeze();
  run_->Release();
  // No TERMINATE: the answer limit alone ends the wait.
  OczekujPrzerwanegoImportu();
  const std::vector<std::string> bledy = Bledy();
  ASSERT_FALSE(bledy.empty());
  EXPECT_NE(bledy.front().find("No answer from the server for 10 s"), std::string::npos)
      << bledy.front();
  Zakoncz();
}

TEST_F(SolvoLinkTest, ABrokenSolvoLinkEndsTheRunAndARerunConverges) {
  // What an undisturbed run leaves in Solvo.
  run_->Release();
  ASSERT_NO_FATAL_FAILURE(Uruchom(run_->Solvo().ConnectString()));
  ASSERT_TRUE(host_->WaitFor("WM_IMPORT_KONIEC"));
  ASSERT_EQ(host_->Named("WM_IMPORT_KONIEC").at(0).wParam, 0);
  Zakoncz();
  const std::vector<std::string> wzor = Towary(run_->Solvo());
  ASSERT_EQ(wzor.size(), 100u);
  host_.reset();
  run_.reset();

  run_ = std::make_unique<HeldRun>(TestName());
  TcpRelay relay("localhost", kPortFirebirda);
  ASSERT_NO_FATAL_FAILURE(Uruchom(PrzezPrzekaznik(relay)));
  ASSERT_NO_FATAL_FAILURE(CzekajNaBlokade());
  relay.Kill();
  OczekujPrzerwanegoImportu();
  const std::vector<std::string> bledy = Bledy();
  ASSERT_FALSE(bledy.empty());
  Zakoncz();
  host_.reset();

  relay.Resume();
  run_->Release();
  ASSERT_NO_FATAL_FAILURE(Uruchom(PrzezPrzekaznik(relay)));
  ASSERT_TRUE(host_->WaitFor("WM_IMPORT_KONIEC"));
  EXPECT_EQ(host_->Named("WM_IMPORT_KONIEC").at(0).wParam, 0) << Bledy().size();
  Zakoncz();
  EXPECT_EQ(Towary(run_->Solvo()), wzor);
}

}  // namespace
