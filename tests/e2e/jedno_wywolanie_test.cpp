// A full import through solvo-host, and its rerun, made once with one call
// per row (SUBIEKTGT_IMPORT_JEDNO_WYWOLANIE=1) and once with several rows per
// round trip, each into a new Solvo database: the host's transcripts, the
// log files and what Solvo holds must be the same, up to the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/formaty_procesu.h"
#include "tests/support/host_run.h"
#include "tests/support/solvo_test_db.h"
#include "tests/support/subiekt_test_db.h"

namespace {

using testing_support::HostRun;
using testing_support::RunHost;
using testing_support::SolvoTestDb;
using testing_support::SubiektTestDb;

// What depends on the clock: durations, rates, and the time a row was
// written or changed.
std::string BezZegara(std::string tekst) {
  static const std::regex czasy[] = {
      std::regex(R"(\([0-9]+ms\))"),
      std::regex(R"(^( +)[0-9]+ ([^ ]+/s)$)"),
      std::regex(R"(Czas pracy importu: [0-9:.]+)"),
      std::regex(R"([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2})"),
  };
  tekst = std::regex_replace(tekst, czasy[0], "(…ms)");
  tekst = std::regex_replace(tekst, czasy[1], "$1… $2");
  tekst = std::regex_replace(tekst, czasy[2], "Czas pracy importu: …");
  return std::regex_replace(tekst, czasy[3], "…");
}

struct TImport {
  std::vector<std::string> transkrypcja;       // both runs, message by message
  std::vector<std::string> starty;             // START's answer of each run
  std::vector<std::vector<std::string>> logi;  // the final log file of each run, by lines
  std::map<std::string, std::vector<std::string>> solvo;  // table → rows, sorted
};

class JednoWywolanieTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { subiekt_ = SubiektTestDb::Create("jedno_wywolanie", 3).release(); }
  static void TearDownTestSuite() {
    unsetenv("SUBIEKTGT_IMPORT_JEDNO_WYWOLANIE");
    delete subiekt_;
    subiekt_ = nullptr;
  }
  void SetUp() override { UstawFormatyProcesu(); }

  static TImport Importuj(bool jednoWywolanie) {
    if (jednoWywolanie) {
      setenv("SUBIEKTGT_IMPORT_JEDNO_WYWOLANIE", "1", 1);
    } else {
      unsetenv("SUBIEKTGT_IMPORT_JEDNO_WYWOLANIE");
    }
    // The same name for both: the log directory shows in the log.
    auto solvo = SolvoTestDb::Create("pelny_import");
    const std::string katalog = solvo->Directory() + "/log/";
    solvo->Execute(
        {"INSERT INTO KONTRAHENT (ID, SKROTNAZWY, PELNANAZWA, IDODDZIALU) VALUES "
         "(900000, 'PARAGONY', 'Klient detaliczny', 1)",
         "INSERT INTO KONFIMPORT (IDKONFIMPORT, IDODDZIALU, IDOPERATORA, SERWER, LOGIN, HASLO, "
         "OPCJE, OPCJEIMPORTU, OPCJEAKTUALIZACJI, KATALOG1, OKRESANALIZY, WERSJAZRODLA, "
         "NAZWASKROTKON) VALUES (5, 1, 1, '" +
             subiekt_->Dsn() + "', 'subiekt', 'subiekt', 1, " + std::to_string(126 + (1 << 21)) +
             ", 0, '" + katalog + "', 12, 1, 'PARAGONY')"});
    TImport import;
    for (int runda = 0; runda < 2; ++runda) {
      solvo->Execute({"DELETE FROM BLOKADY"});
      const HostRun run =
          RunHost(solvo->Directory() + "/run",
                  "--db '" + solvo->ConnectString() + "' --session 3 --config 5 --op 550");
      EXPECT_EQ(run.exitCode, 0) << run.out;
      // A text's message carries its atom and length, the others their
      // numbers. The host notes START's answer when it gets to it, before
      // or after the thread's first lines: it is compared on its own.
      for (const auto& e : run.transcript) {
        if (e.name == "START_RESULT") {
          import.starty.push_back(std::to_string(e.result));
          continue;
        }
        import.transkrypcja.push_back(
            e.name + " " + std::to_string(e.result) + " " +
            (e.text ? BezZegara(*e.text)
                    : std::to_string(e.wParam) + " " + std::to_string(e.lParam)));
      }
      for (const auto& plik : std::filesystem::directory_iterator(katalog)) {
        std::ifstream in(plik.path());
        std::vector<std::string>& linie = import.logi.emplace_back();
        for (std::string linia; std::getline(in, linia);) linie.push_back(BezZegara(linia));
        std::filesystem::remove(plik.path());
      }
    }
    import.solvo = solvo->Contents();
    return import;
  }

  static SubiektTestDb* subiekt_;
};

SubiektTestDb* JednoWywolanieTest::subiekt_ = nullptr;

// The first place where two sequences of lines part, if any.
void TakieSame(const std::vector<std::string>& jedno, const std::vector<std::string>& bloki,
               const std::string& co) {
  EXPECT_EQ(bloki.size(), jedno.size()) << co;
  for (std::size_t i = 0; i < std::min(jedno.size(), bloki.size()); ++i) {
    if (bloki[i] == jedno[i]) continue;
    ADD_FAILURE() << co << ", line " << i + 1 << ":\n  " << jedno[i] << "\n  " << bloki[i];
    return;
  }
}

TEST_F(JednoWywolanieTest, AFullImportAndItsRerunAreTheSameWithOneCallPerRowAndInBlocks) {
  const TImport jedno = Importuj(true);
  const TImport bloki = Importuj(false);
  ASSERT_FALSE(jedno.transkrypcja.empty());
  TakieSame(jedno.transkrypcja, bloki.transkrypcja, "transcript");
  EXPECT_EQ(bloki.starty, jedno.starty);
  ASSERT_EQ(jedno.logi.size(), 2u);
  ASSERT_EQ(bloki.logi.size(), 2u);
  TakieSame(jedno.logi[0], bloki.logi[0], "log of the import");
  TakieSame(jedno.logi[1], bloki.logi[1], "log of the rerun");
  for (const auto& [tabela, wiersze] : jedno.solvo)
    TakieSame(wiersze, bloki.solvo.at(tabela), tabela);
  // Something of each kind reached Solvo.
  for (const char* tabela : {"TOWARY", "KONTRAHENT", "KONTAKTY", "FAKHEAD", "FAKDETAIL",
                             "FAKWPLATY", "ZAMHEAD", "ZAMDETAIL", "MAGHEAD", "MAGDETAIL"})
    EXPECT_FALSE(jedno.solvo.at(tabela).empty()) << tabela;
}

}  // namespace
