// Two runs of one configuration at once, each started by solvo-host with a
// session of its own: the second is refused by the run lock, and each host
// releases the lock its run got when the run ends. The first run is held in
// the middle of its products phase (a row lock the test holds) while the
// second one tries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/held_run.h"
#include "tests/support/host_run.h"

namespace {

using testing_support::BackgroundHostRun;
using testing_support::HeldRun;
using testing_support::HostRun;
using testing_support::RunHost;

// The session id from the settings report's "  Ustawienia (5/<session>/...".
std::string Session(const HostRun& run) {
  const std::string start = "  Ustawienia (5/";
  for (const std::string& line : run.LogLines()) {
    if (line.rfind(start, 0) == 0) {
      return line.substr(start.size(), line.find('/', start.size()) - start.size());
    }
  }
  return "";
}

TEST(RunLockTest, SecondRunAtOnceIsRefusedAndEachHostReleasesTheLockOfItsRun) {
  HeldRun held("RunLock");
  const std::string dir = held.Solvo().Directory();
  const std::string arguments = "--db '" + held.Solvo().ConnectString() + "' --config 5 --op 550";
  BackgroundHostRun first(dir + "/first", arguments);
  ASSERT_TRUE(first.WaitForTranscript("WM_ETAP"));

  const HostRun second = RunHost(dir + "/second", arguments);
  EXPECT_EQ(second.exitCode, 1) << second.out;
  ASSERT_EQ(second.Named("START_RESULT").size(), 1u) << second.out;
  EXPECT_LE(second.Named("START_RESULT")[0]->result, 0);
  EXPECT_TRUE(second.HasLogLine("Jest uruchomiony inny import. Proszę spróbować za chwilę."));
  EXPECT_EQ(second.Named("WM_INNY_IMPORT").size(), 1u);
  EXPECT_EQ(held.Solvo().Scalar("SELECT COUNT(*) FROM BLOKADY"), "1");  // the first run's

  held.Release();
  const HostRun firstRun = first.Finish();
  EXPECT_EQ(firstRun.exitCode, 0) << firstRun.out;
  ASSERT_EQ(firstRun.Named("START_RESULT").size(), 1u) << firstRun.out;
  EXPECT_GT(firstRun.Named("START_RESULT")[0]->result, 0);
  EXPECT_EQ(held.Solvo().Scalar("SELECT COUNT(*) FROM BLOKADY"), "0");

  // A later run, of yet another session, is not refused, and leaves no lock.
  const HostRun third = RunHost(dir + "/third", arguments);
  EXPECT_EQ(third.exitCode, 0) << third.out;
  EXPECT_EQ(held.Solvo().Scalar("SELECT COUNT(*) FROM BLOKADY"), "0");
  EXPECT_NE(Session(firstRun), "");
  EXPECT_NE(Session(firstRun), Session(third));
}

TEST(RunLockTest, HostThatCannotReachTheDatabaseForASessionDoesNotStartTheImporter) {
  const std::string dir = "/tmp/solvo-tests-" + std::to_string(getpid());
  const HostRun run =
      RunHost(dir + "/bez-bazy", "--db 'localhost:/nie/ma/takiej/bazy.fdb' --config 5");
  EXPECT_EQ(run.exitCode, 2) << run.out;
  EXPECT_NE(run.out.find("solvo-host: cannot connect to the Solvo database"), std::string::npos)
      << run.out;
  EXPECT_TRUE(run.transcript.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
