// The importer ends on its own when nobody is left to end it: the host's
// window is gone by the time the run ends, or SIGTERM or SIGINT tells the
// importer to stop. The run is held in the middle of its products phase (a
// row lock the test holds) while the host goes or the signal comes.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "importcore/komunikaty_okna.h"
#include "tests/support/held_run.h"
#include "tests/support/scripted_host.h"
#include "tests/support/stopped_run.h"

namespace {

using testing_support::HeldRun;
using testing_support::ScriptedHost;

constexpr int kSesja = 3;

std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class EndWithoutHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = std::make_unique<HeldRun>(TestName());
    host_ = std::make_unique<ScriptedHost>(run_->Solvo().Directory() + "/run",
                                           run_->Solvo().ConnectString());
    ASSERT_TRUE(host_->Send(WM_INI, kSesja, HeldRun::kKonfiguracja));
    const auto idBlokady = host_->Start(550);
    ASSERT_TRUE(idBlokady.has_value());
    ASSERT_GT(*idBlokady, 0);
    ASSERT_TRUE(host_->WaitFor("WM_ETAP"));  // the products phase has begun
    ASSERT_TRUE(run_->WaitUntilHeld());
  }

  // The importer ended by itself: not killed when the wait ran out.
  void ExpectExitedByItself() {
    const host::ExitStatus status = host_->WaitForExit();
    EXPECT_EQ(status.signal, 0) << status.Describe();
    EXPECT_EQ(status.code, 0) << status.Describe();
  }

  // Sends SIGTERM or SIGINT to the importer, and returns once its main loop
  // has taken the signal: the signal is pending when kill() returns, and the
  // loop reads whatever is ready before it waits again, so two messages
  // later it has been handled. The signal also cancels the Solvo call that
  // waits on the test's lock, so the run, and with it the program, may end
  // before the second message: a window gone by then went with the run's end.
  void Signal(int signal) {
    ASSERT_EQ(kill(host_->ImporterPid(), signal), 0);
    for (int i = 0; i < 2; ++i) {
      if (!host_->Send(WM_INI, kSesja, HeldRun::kKonfiguracja)) {
        ASSERT_TRUE(host_->WaitFor("WM_IMPORT_KONIEC"));
        return;
      }
    }
  }

  std::unique_ptr<HeldRun> run_;
  std::unique_ptr<ScriptedHost> host_;
};

TEST_F(EndWithoutHostTest, HostGoneAtTheEndCountsAsTerminatedAndKoniec) {
  host_->CloseWindow();
  run_->Release();
  ExpectExitedByItself();
  // The run went on to its end, and KONIEC's update ran.
  EXPECT_EQ(run_->Towary(), "100");
  EXPECT_EQ(run_->JestUruchomiony(), "-1");
}

TEST_F(EndWithoutHostTest, SigtermStopsTheRunAtTheNextRowAndEndsTheProgram) {
  Signal(SIGTERM);
  run_->Release();
  ASSERT_TRUE(host_->WaitFor("WM_IMPORT_KONIEC"));
  // No TERMINATED, no KONIEC: the signal stands for them.
  ExpectExitedByItself();
  EXPECT_LT(std::stoi(run_->Towary()), 100);
  EXPECT_EQ(run_->JestUruchomiony(), "-1");
  // One end message reporting the stop, the abort block closing the run log,
  // and the working log left behind saying the run stopped.
  testing_support::ExpectStoppedRun(*host_, run_->LogDir());
}

TEST_F(EndWithoutHostTest, SigintStopsTheRunAtTheNextRowAndEndsTheProgram) {
  Signal(SIGINT);
  run_->Release();
  ASSERT_TRUE(host_->WaitFor("WM_IMPORT_KONIEC"));
  ExpectExitedByItself();
  ASSERT_EQ(host_->Named("WM_IMPORT_KONIEC").size(), 1u);
  EXPECT_EQ(host_->Named("WM_IMPORT_KONIEC")[0].wParam, 1);
  EXPECT_TRUE(Has(host_->LogLines(), "IMPORT PRZERWANY!"));
  EXPECT_LT(std::stoi(run_->Towary()), 100);
}

TEST(SignalWithoutRunTest, EndsAnImporterThatWaitsForStart) {
  // No database is needed to wait for START; in debug mode nothing but the
  // signal ends the wait.
  const std::string workDir = "/tmp/solvo-tests-" + std::to_string(getpid()) + "/bez-startu";
  ScriptedHost host(workDir, "localhost:/nie/ma/takiej/bazy.fdb", ScriptedHost::Mode::kDebug);
  ASSERT_EQ(kill(host.ImporterPid(), SIGTERM), 0);
  const host::ExitStatus status = host.WaitForExit();
  EXPECT_EQ(status.signal, 0) << status.Describe();
  EXPECT_EQ(status.code, 0) << status.Describe();
  std::filesystem::remove_all("/tmp/solvo-tests-" + std::to_string(getpid()));
}

}  // namespace
