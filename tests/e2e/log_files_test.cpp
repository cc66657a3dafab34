// Who may read and write what a run leaves on disk: the database's directory
// made by scripts/solvo-db, and the log files and directories the importer
// makes.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/host_run.h"
#include "tests/support/solvo_test_db.h"
#include "tests/support/subiekt_test_db.h"

namespace {

using testing_support::HostRun;
using testing_support::RunHost;
using testing_support::SolvoTestDb;
using testing_support::SubiektTestDb;

struct stat Stat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(LogFilesTest, DatabaseDirectoryIsTheServersAlone) {
  const auto solvo = SolvoTestDb::Create("KatalogBazy");
  const struct stat info = Stat(solvo->Directory());
  const passwd* firebird = getpwnam("firebird");
  ASSERT_NE(firebird, nullptr);
  EXPECT_EQ(info.st_uid, firebird->pw_uid);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
}

TEST(LogFilesTest, RunsLogFilesAndTheDirectoriesItMakesAreClosedToOthers) {
  // The importer inherits it; the usual one, so that the modes asked for show.
  umask(022);
  const auto solvo = SolvoTestDb::Create("PlikiLogu");
  const auto subiekt = SubiektTestDb::Create("pliki_logu");
  const std::string logi = solvo->Directory() + "/logi";
  const std::string katalog = logi + "/oddzialy/";
  // Warehouses only, with the detailed log, into a directory not there yet.
  solvo->Execute(
      {"INSERT INTO KONFIMPORT (IDKONFIMPORT, IDODDZIALU, IDOPERATORA, SERWER, LOGIN, HASLO, "
       "OPCJE, OPCJEIMPORTU, OPCJEAKTUALIZACJI, KATALOG1, OKRESANALIZY, WERSJAZRODLA) VALUES "
       "(5, 1, 1, '" +
       subiekt->Dsn() + "', 'subiekt', 'subiekt', 1, 0, 0, '" + katalog + "', 12, 1)"});
  const HostRun run = RunHost(solvo->Directory() + "/run",
                              "--db '" + solvo->ConnectString() + "' --config 5 --op 550");
  ASSERT_EQ(run.exitCode, 0) << run.out;

  EXPECT_EQ(Stat(logi).st_mode & 07777, 0750u);
  EXPECT_EQ(Stat(katalog).st_mode & 07777, 0750u);
  std::vector<std::string> pliki;
  for (const auto& e : std::filesystem::directory_iterator(katalog)) {
    pliki.push_back(e.path().filename().string());
    EXPECT_EQ(Stat(e.path().string()).st_mode & 07777, 0640u) << e.path();
  }
  ASSERT_EQ(pliki.size(), 1u);  // the dated final log, and no temporary file
  EXPECT_EQ(pliki[0].rfind("subiektGT_ODDZIAL#1_20", 0), 0u) << pliki[0];
}

}  // namespace
