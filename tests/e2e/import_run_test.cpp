// Whole runs through solvo-host and the importer, as an administrator starts
// them: a Subiekt GT stand-in, a Solvo database, a configuration, and the
// host's transcript.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/firebird/query.h"
#include "platform/time/datetime.h"
#include "tests/support/host_run.h"
#include "tests/support/solvo_test_db.h"
#include "tests/support/subiekt_test_db.h"
#include "tests/support/summary.h"

namespace {

using testing_support::HostRun;
using testing_support::RunHost;
using testing_support::SolvoTestDb;
using testing_support::SubiektTestDb;

std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

class ImportRunTest : public ::testing::Test {
 protected:
  void SetUp() override { solvo_ = SolvoTestDb::Create(TestName()); }

  std::string LogDir() const { return solvo_->Directory() + "/log/"; }
  // Configuration 5 reading `dsn`, with extra columns set by `ustawienia`.
  void Configure(const std::string& dsn, const std::string& ustawienia = "") {
    solvo_->Execute(
        {"INSERT INTO KONFIMPORT (IDKONFIMPORT, IDODDZIALU, IDOPERATORA, SERWER, "
         "LOGIN, HASLO, OPCJE, OPCJEIMPORTU, OPCJEAKTUALIZACJI, KATALOG1, "
         "OKRESANALIZY, WERSJAZRODLA) VALUES (5, 1, 1, '" +
         dsn + "', 'subiekt', 'subiekt', 0, 0, 0, '" + LogDir() + "', 12, 1)"});
    if (!ustawienia.empty())
      solvo_->Execute({"UPDATE KONFIMPORT SET " + ustawienia + " WHERE IDKONFIMPORT = 5"});
  }
  HostRun Run(const std::string& extra = "--config 5") {
    return RunHost(solvo_->Directory() + "/run",
                   "--db '" + solvo_->ConnectString() + "' --session 3 " + extra);
  }
  static std::int64_t EndParam(const HostRun& run) {
    const auto koniec = run.Named("WM_IMPORT_KONIEC");
    return koniec.size() == 1 ? koniec[0]->wParam : -1;
  }

  std::unique_ptr<SolvoTestDb> solvo_;
};

TEST_F(ImportRunTest, ConfigurationWithoutARowIsStartErrorOneWithAnEmptyText) {
  const HostRun run = Run("--config 77");
  EXPECT_EQ(run.exitCode, 1) << run.out;
  ASSERT_EQ(run.Named("START_RESULT").size(), 1u) << run.out;
  EXPECT_EQ(run.Named("START_RESULT")[0]->result, 0);
  const auto lines = run.LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Występił problem z połączenie z bazą Subiekt'a ()");
  EXPECT_EQ(lines[1], " ");  // the empty start error text
  EXPECT_TRUE(run.HasLogLine("IMPORT PRZERWANY!"));
  EXPECT_EQ(EndParam(run), 1);
  EXPECT_EQ(solvo_->Scalar("SELECT COUNT(*) FROM BLOKADY"), "0");
}

TEST_F(ImportRunTest, UnknownDataSourceIsStartErrorOneWithoutRunTimesOrLock) {
  Configure("nie_ma_takiego_zrodla");
  const HostRun run = Run();
  EXPECT_EQ(run.exitCode, 1) << run.out;
  const auto lines = run.LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Występił problem z połączenie z bazą Subiekt'a (nie_ma_takiego_zrodla)");
  EXPECT_NE(lines[1].find("nie_ma_takiego_zrodla"), std::string::npos) << lines[1];
  EXPECT_EQ(EndParam(run), 1);
  EXPECT_EQ(solvo_->Scalar("SELECT COUNT(*) FROM KONFIMPORT WHERE DATAOSTATNIEGO IS NOT NULL"),
            "0");
  EXPECT_EQ(solvo_->Scalar("SELECT COUNT(*) FROM BLOKADY"), "0");
}

class ImportWithSourceTest : public ImportRunTest {
 protected:
  void SetUp() override {
    ImportRunTest::SetUp();
    subiekt_ = SubiektTestDb::Create("e2e");
  }
  std::unique_ptr<SubiektTestDb> subiekt_;
};

TEST_F(ImportWithSourceTest, FullImportWithEveryOptionOffImportsTheWarehouses) {
  Configure(subiekt_->Dsn());
  const HostRun run = Run("--config 5 --op 550");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_GT(run.Named("START_RESULT").at(0)->result, 0);  // the lock id
  EXPECT_TRUE(run.HasLogLine("  Połączenie testowe OK."));
  EXPECT_TRUE(run.HasLogLine("  Ustawienia (5/3/" +
                             std::to_string(run.Named("START_RESULT").at(0)->result) + "/1):"));
  EXPECT_TRUE(run.HasLogLine("Pobrano informację o 5 magazynach"));
  EXPECT_EQ(run.LogLines().back(), "Cały import zakończony pomyślnie!");
  EXPECT_TRUE(run.Named("WM_ETAP").empty());
  EXPECT_EQ(EndParam(run), 0);
  EXPECT_EQ(solvo_->Scalar("SELECT LIST(INFOSTRING, '|') FROM (SELECT INFOSTRING FROM SLOWNIK "
                           "WHERE IDTYPU = 18 ORDER BY ID)"),
            "MAG|MAG2|MAG 3|MAG'4|SKLEP");
  EXPECT_EQ(solvo_->Scalar("SELECT COUNT(*) FROM KONFIMPORT WHERE DATAOSTATNIEGO IS NOT NULL "
                           "AND DATANASTEPNEGO IS NOT NULL AND DATAURUCHOMIENA IS NOT NULL"),
            "1");
  EXPECT_EQ(solvo_->Scalar("SELECT COUNT(*) FROM BLOKADY WHERE TYPOBIEKTU = 105 AND "
                           "IDOBIEKTU = 5 AND IDSESJI = 3"),
            "1");
  // No detailed log: a finished run leaves no log file behind.
  EXPECT_TRUE(!std::filesystem::exists(LogDir()) || std::filesystem::is_empty(LogDir()));
}

TEST_F(ImportWithSourceTest, ChosenWarehousesRestrictTheRun) {
  struct Case {
    const char* magazynDef;
    const char* summary;
  };
  const Case cases[] = {
      {"MAG, \"MAG 3\", NIEMA", "Pobrano informację o 2 magazynach"},
      {"MAG'4", "Pobrano informację o 1 magazynie"},
      {"x') OR ('1'='1", "Pobrano informację o 0 magazynach"},
  };
  Configure(subiekt_->Dsn());
  for (const Case& c : cases) {
    std::string quoted;
    for (const char* p = c.magazynDef; *p; ++p)
      quoted += *p == '\'' ? std::string("''") : std::string(1, *p);
    solvo_->Execute({"UPDATE KONFIMPORT SET MAGAZYNDEF = '" + quoted + "'"});
    solvo_->Execute({"DELETE FROM BLOKADY"});
    const HostRun run = Run();
    EXPECT_EQ(run.exitCode, 0) << c.magazynDef << run.out;
    EXPECT_TRUE(run.HasLogLine(c.summary)) << c.magazynDef;
  }
}

TEST_F(ImportWithSourceTest, RefusedLockReportsAnotherImport) {
  Configure(subiekt_->Dsn());
  solvo_->Execute(
      {"INSERT INTO BLOKADY (IDBLOKADY, TYPOBIEKTU, IDOBIEKTU, IDSESJI) "
       "VALUES (GEN_ID(GEN_BLOKADY, 1), 105, 5, 99)"});
  const HostRun run = Run();
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_EQ(run.Named("START_RESULT").at(0)->result, 0);
  EXPECT_EQ(run.LogLines().at(0), "Jest uruchomiony inny import. Proszę spróbować za chwilę.");
  EXPECT_EQ(run.Named("WM_INNY_IMPORT").size(), 1u);
  EXPECT_EQ(EndParam(run), 1);
  // The run times were written before the lock was asked for.
  EXPECT_EQ(solvo_->Scalar("SELECT COUNT(*) FROM KONFIMPORT WHERE DATAOSTATNIEGO IS NOT NULL"),
            "1");
}

TEST_F(ImportWithSourceTest, FailedConnectionTestStopsTheRun) {
  SubiektTestDb::AddDataSource("bez_tabel_" + std::to_string(getpid()), "postgres");
  Configure("bez_tabel_" + std::to_string(getpid()));
  const HostRun run = Run();
  EXPECT_EQ(run.exitCode, 1) << run.out;
  bool bladPolaczenia = false;
  for (const auto& l : run.LogLines())
    bladPolaczenia |= l.rfind("  Błąd podczas połączenia: \r\n  Błąd systemowy: ", 0) == 0;
  EXPECT_TRUE(bladPolaczenia);
  EXPECT_TRUE(run.HasLogLine("IMPORT PRZERWANY!"));
  EXPECT_EQ(EndParam(run), 1);
}

TEST_F(ImportWithSourceTest, ErrorWhilePreparingTheRunIsReportedAndStopsIt) {
  Configure(subiekt_->Dsn(), "NAZWASKROTKON = 'DETAL'");
  // The receipts-customer query orders by ARC: without it, it fails.
  solvo_->Execute({"ALTER TABLE KONTRAHENT DROP ARC"});
  const HostRun run = Run();
  EXPECT_EQ(run.exitCode, 1) << run.out;
  const auto bledy = run.Named("WM_BLAD");
  ASSERT_EQ(bledy.size(), 1u) << run.out;
  EXPECT_EQ(bledy[0]->text->rfind("Podczas pracy wystąpił wyjątek: \r\n", 0), 0u);
  EXPECT_NE(bledy[0]->text->find("\r\nFirebirdError"), std::string::npos);
  EXPECT_FALSE(run.HasLogLine("Cały import zakończony pomyślnie!"));
  EXPECT_EQ(EndParam(run), 1);
}

TEST_F(ImportWithSourceTest, DetailedLogLeavesTheFinalLogWithEveryWarehouse) {
  Configure(subiekt_->Dsn(), "OPCJE = 1");
  const HostRun run = Run();
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(LogDir()))
    files.push_back(e.path().filename().string());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("subiektGT_ODDZIAL#1_", 0), 0u) << files[0];
  std::ifstream in(LogDir() + files[0]);
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(log.find("MAG_ID MAG_SYMBOL MAG_NAZWA IDSOLVO\n\"1\" \"MAG\" "), std::string::npos)
      << log;
}

// The summary line of a phase ("  Nowych: 3, starych: 4, ...") as its
// numbers, by their labels (the words before a number's colon, back to the
// previous comma).
std::map<std::string, int> Liczniki(const HostRun& run, const std::string& poczatekFazy) {
  const auto lines = run.LogLines();
  auto it = std::find(lines.begin(), lines.end(), poczatekFazy);
  for (; it != lines.end(); ++it) {
    if (it->rfind("  Nowych: ", 0) == 0) return testing_support::LicznikiPodsumowania(*it);
  }
  ADD_FAILURE() << "no summary after " << poczatekFazy;
  return {};
}

bool MaLinieTempa(const HostRun& run, const std::string& jednostka) {
  const std::regex tempo(" +[0-9]+ " + jednostka + "/s");
  for (const auto& line : run.LogLines()) {
    if (std::regex_match(line, tempo)) return true;
  }
  return false;
}

TEST_F(ImportWithSourceTest, FullImportOfTheMasterDataAndItsRerun) {
  Configure(subiekt_->Dsn(), "OPCJEIMPORTU = 14");  // products, customers, contact persons
  const HostRun first = Run("--config 5 --op 550");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_EQ(first.LogLines().back(), "Cały import zakończony pomyślnie!");
  std::vector<std::int64_t> etapy;
  for (const auto* e : first.Named("WM_ETAP")) etapy.push_back(e->wParam);
  EXPECT_EQ(etapy, (std::vector<std::int64_t>{502, 503, 504}));
  EXPECT_TRUE(first.HasLogLine("Pobrano informację o 5 magazynach"));
  EXPECT_TRUE(MaLinieTempa(first, "towarów"));
  EXPECT_TRUE(MaLinieTempa(first, "kontrahentów"));
  EXPECT_TRUE(MaLinieTempa(first, "pozycji"));

  const std::string towary = "Rozpoczynam import towarów...";
  const std::string kontrahenci = "Rozpoczynam import kontrahentów...";
  const std::string kontakty = "Rozpoczynam import osób kontaktowych...";
  const auto tw = Liczniki(first, towary);
  const auto kh = Liczniki(first, kontrahenci);
  const auto ko = Liczniki(first, kontakty);
  // Everything is new in an empty Solvo, and it all landed there.
  EXPECT_EQ(tw.at("Nowych"), 100);
  EXPECT_EQ(tw.at("starych") + tw.at("zaktualizowanych"), 0);
  EXPECT_EQ(std::to_string(tw.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM TOWARY"));
  EXPECT_GT(kh.at("Nowych"), 0);
  EXPECT_EQ(kh.at("starych") + kh.at("zaktualizowanych"), 0);
  EXPECT_EQ(std::to_string(kh.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM KONTRAHENT"));
  EXPECT_GT(ko.at("Nowych"), 0);
  EXPECT_EQ(std::to_string(ko.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM KONTAKTY"));

  solvo_->Execute({"DELETE FROM BLOKADY"});
  const HostRun rerun = Run("--config 5 --op 550");
  ASSERT_EQ(rerun.exitCode, 0) << rerun.out;
  EXPECT_EQ(rerun.LogLines().back(), "Cały import zakończony pomyślnie!");
  const auto tw2 = Liczniki(rerun, towary);
  const auto kh2 = Liczniki(rerun, kontrahenci);
  const auto ko2 = Liczniki(rerun, kontakty);
  EXPECT_EQ(tw2.at("Nowych") + tw2.at("zaktualizowanych"), 0);
  EXPECT_EQ(tw2.at("starych"), tw.at("Nowych"));
  EXPECT_EQ(kh2.at("Nowych") + kh2.at("zaktualizowanych"), 0);
  EXPECT_EQ(kh2.at("starych"), kh.at("Nowych"));
  // Refused customers stay refused, for the same reasons.
  EXPECT_EQ(kh2.at("wiele rekordów odpowiadających"), kh.at("wiele rekordów odpowiadających"));
  EXPECT_EQ(kh2.at("powtórzony kod kontrahenta"), kh.at("powtórzony kod kontrahenta"));
  EXPECT_EQ(ko2.at("Nowych") + ko2.at("zaktualizowanych"), 0);
  EXPECT_EQ(ko2.at("starych"), ko.at("Nowych"));
  EXPECT_EQ(std::to_string(tw.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM TOWARY"));
}

// The lines of a phase from its start line to its summary, with `przed`
// lines before the start (a hook's answer).
std::vector<std::string> LinieFazy(const HostRun& run, const std::string& poczatek,
                                   std::ptrdiff_t przed = 0) {
  const auto lines = run.LogLines();
  auto od = std::find(lines.begin(), lines.end(), poczatek);
  if (od == lines.end() || od - lines.begin() < przed) return {};
  auto it = std::find_if(od, lines.end(),
                         [](const std::string& l) { return l.rfind("  Nowych: ", 0) == 0; });
  return std::vector<std::string>(od - przed, it == lines.end() ? it : it + 1);
}

std::vector<std::string> LinieNaglowkowFaktur(const HostRun& run) {
  return LinieFazy(run, "Rozpoczynam import nagłówków faktur...", 1);
}

// Products, customers, contact persons, sales and purchase: the invoice
// headers, lines and payments follow the master data, receipts go to the
// default customer.
TEST_F(ImportWithSourceTest, FullImportWithInvoicesAndItsRerun) {
  solvo_->Execute(
      {"INSERT INTO KONTRAHENT (ID, SKROTNAZWY, PELNANAZWA, IDODDZIALU) VALUES "
       "(900000, 'PARAGONY', 'Klient detaliczny', 1)"});
  Configure(subiekt_->Dsn(), "OPCJEIMPORTU = 62, NAZWASKROTKON = 'PARAGONY'");
  const HostRun first = Run("--config 5 --op 550");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_EQ(first.LogLines().back(), "Cały import zakończony pomyślnie!");
  std::vector<std::int64_t> etapy;
  for (const auto* e : first.Named("WM_ETAP")) etapy.push_back(e->wParam);
  EXPECT_EQ(etapy, (std::vector<std::int64_t>{502, 503, 504, 515, 516, 517, 530, 530}));

  const auto linie = LinieNaglowkowFaktur(first);
  ASSERT_EQ(linie.size(), 9u) << first.out;
  EXPECT_EQ(linie[0], "Before: 0 ");
  EXPECT_EQ(linie[2], "  Usuwanie faktur dla usuniętych kontrahentów");
  EXPECT_EQ(linie[3], "  Usuwanie zakończone, usunięto: 0 faktur");
  EXPECT_TRUE(std::regex_match(
      linie[4], std::regex("  Analiza dokumentów od: 01\\.[0-9]{2}\\.[0-9]{4} 00:00:00")))
      << linie[4];
  EXPECT_TRUE(std::regex_match(
      linie[5], std::regex("  Otwarto zapytanie \\([0-9]+ms\\), pobieranie danych \\.\\.\\.")))
      << linie[5];
  EXPECT_TRUE(std::regex_match(linie[6], std::regex("  Rekordów do analizy: [0-9]+")));
  EXPECT_EQ(linie[7], "After: 0 ");
  const auto fh = testing_support::LicznikiPodsumowania(linie[8]);
  EXPECT_GT(fh.at("Nowych"), 0);
  EXPECT_EQ(fh.at("starych") + fh.at("zaktualizowanych"), 0);
  EXPECT_EQ(std::to_string(fh.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM FAKHEAD"));
  EXPECT_NE(solvo_->Scalar("SELECT COUNT(*) FROM FAKHEAD WHERE IDKONTRAHENTA = 900000"), "0");
  EXPECT_TRUE(MaLinieTempa(first, "dokumentów"));

  // The lines follow, of the headers imported.
  const auto pozycje = LinieFazy(first, "Rozpoczynam import elementów faktur...");
  ASSERT_EQ(pozycje.size(), 3u) << first.out;
  EXPECT_TRUE(std::regex_match(pozycje[1], std::regex("  Rekordów do analizy: [0-9]+")));
  const auto fd = testing_support::LicznikiPodsumowania(pozycje[2]);
  EXPECT_GT(fd.at("Nowych"), 0);
  EXPECT_EQ(fd.at("starych") + fd.at("zaktualizowanych"), 0);
  EXPECT_EQ(std::to_string(fd.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM FAKDETAIL"));
  EXPECT_TRUE(MaLinieTempa(first, "pozycji"));

  // And the payments.
  const auto wplaty = LinieFazy(first, "Rozpoczynam import wpłat do faktur...");
  ASSERT_EQ(wplaty.size(), 3u) << first.out;
  EXPECT_TRUE(std::regex_match(wplaty[1], std::regex("  Rekordów do analizy: [0-9]+")));
  const auto fw = testing_support::LicznikiPodsumowania(wplaty[2]);
  EXPECT_GT(fw.at("Nowych"), 0);
  EXPECT_EQ(fw.at("starych") + fw.at("zaktualizowanych"), 0);
  EXPECT_EQ(std::to_string(fw.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM FAKWPLATY"));

  solvo_->Execute({"DELETE FROM BLOKADY"});
  const HostRun rerun = Run("--config 5 --op 550");
  ASSERT_EQ(rerun.exitCode, 0) << rerun.out;
  const auto wplaty2 = LinieFazy(rerun, "Rozpoczynam import wpłat do faktur...");
  ASSERT_EQ(wplaty2.size(), 3u) << rerun.out;
  const auto fw2 = testing_support::LicznikiPodsumowania(wplaty2[2]);
  EXPECT_EQ(fw2.at("starych"), fw.at("Nowych"));
  EXPECT_EQ(fw2.at("Nowych") + fw2.at("zaktualizowanych"), 0);
  EXPECT_EQ(fw2.at("bez nagłówka"), fw.at("bez nagłówka"));
  const auto pozycje2 = LinieFazy(rerun, "Rozpoczynam import elementów faktur...");
  ASSERT_EQ(pozycje2.size(), 3u) << rerun.out;
  const auto fd2 = testing_support::LicznikiPodsumowania(pozycje2[2]);
  EXPECT_EQ(fd2.at("starych"), fd.at("Nowych"));
  EXPECT_EQ(fd2.at("Nowych") + fd2.at("zaktualizowanych"), 0);
  EXPECT_EQ(fd2.at("brak nagłówka"), fd.at("brak nagłówka"));
  EXPECT_EQ(fd2.at("brak towaru"), fd.at("brak towaru"));
  const auto linie2 = LinieNaglowkowFaktur(rerun);
  ASSERT_EQ(linie2.size(), 9u) << rerun.out;
  const auto fh2 = testing_support::LicznikiPodsumowania(linie2[8]);
  EXPECT_EQ(fh2.at("starych"), fh.at("Nowych"));
  EXPECT_EQ(fh2.at("Nowych") + fh2.at("zaktualizowanych"), 0);
  EXPECT_EQ(fh2.at("brak kontrahenta"), fh.at("brak kontrahenta"));
}

// Products, customers, contact persons, sales and orders: the order
// headers and lines follow the invoices, with both phases' texts; the rerun
// finds every order and line unchanged.
TEST_F(ImportWithSourceTest, FullImportWithOrdersAndItsRerun) {
  Configure(subiekt_->Dsn(), "OPCJEIMPORTU = 94");
  const HostRun first = Run("--config 5 --op 550");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_EQ(first.LogLines().back(), "Cały import zakończony pomyślnie!");
  std::vector<std::int64_t> etapy;
  for (const auto* e : first.Named("WM_ETAP")) etapy.push_back(e->wParam);
  EXPECT_EQ(etapy,
            (std::vector<std::int64_t>{502, 503, 504, 515, 516, 517, 530, 530, 528, 529, 531}));

  const std::string zh = "Rozpoczynam import nagłówków zamówień...";
  const std::string zd = "Rozpoczynam import elementów zamówień...";
  const std::regex podsumowanieZh(
      "  Nowych: [0-9]+, starych: [0-9]+, zaktualizowanych: [0-9]+, brak kontrahenta: [0-9]+, "
      "brak wpisu konfiguracyjnego: [0-9]+");
  const std::regex podsumowanieZd(
      "  Nowych: [0-9]+, zaktualizowanych: [0-9]+, starych: [0-9]+, brak nagłówka: [0-9]+, "
      "brak towaru: [0-9]+");
  const auto naglowki = LinieFazy(first, zh);
  ASSERT_EQ(naglowki.size(), 4u) << first.out;
  EXPECT_TRUE(std::regex_match(
      naglowki[1], std::regex("  Analiza zamówień od: 01\\.[0-9]{2}\\.[0-9]{4} 00:00:00")))
      << naglowki[1];
  EXPECT_TRUE(std::regex_match(naglowki[2], std::regex("  Rekordów do analizy: [0-9]+")));
  EXPECT_TRUE(std::regex_match(naglowki[3], podsumowanieZh)) << naglowki[3];
  const auto h = testing_support::LicznikiPodsumowania(naglowki[3]);
  EXPECT_GT(h.at("Nowych"), 0);
  EXPECT_EQ(h.at("starych") + h.at("zaktualizowanych") + h.at("brak wpisu konfiguracyjnego"), 0);
  EXPECT_EQ(std::to_string(h.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM ZAMHEAD"));
  // Realising invoices of the same run are named.
  EXPECT_NE(solvo_->Scalar("SELECT COUNT(*) FROM ZAMHEAD WHERE IDFAKTURY IS NOT NULL"), "0");

  const auto pozycje = LinieFazy(first, zd);
  ASSERT_EQ(pozycje.size(), 3u) << first.out;
  EXPECT_TRUE(std::regex_match(pozycje[1], std::regex("  Rekordów do analizy: [0-9]+")));
  EXPECT_TRUE(std::regex_match(pozycje[2], podsumowanieZd)) << pozycje[2];
  const auto d = testing_support::LicznikiPodsumowania(pozycje[2]);
  EXPECT_GT(d.at("Nowych"), 0);
  EXPECT_GT(d.at("brak towaru"), 0);
  EXPECT_EQ(d.at("starych") + d.at("zaktualizowanych"), 0);
  EXPECT_EQ(std::to_string(d.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM ZAMDETAIL"));

  solvo_->Execute({"DELETE FROM BLOKADY"});
  const HostRun rerun = Run("--config 5 --op 550");
  ASSERT_EQ(rerun.exitCode, 0) << rerun.out;
  EXPECT_EQ(rerun.LogLines().back(), "Cały import zakończony pomyślnie!");
  const auto naglowki2 = LinieFazy(rerun, zh);
  ASSERT_EQ(naglowki2.size(), 4u) << rerun.out;
  const auto h2 = testing_support::LicznikiPodsumowania(naglowki2[3]);
  EXPECT_EQ(h2.at("starych"), h.at("Nowych"));
  EXPECT_EQ(h2.at("Nowych") + h2.at("zaktualizowanych"), 0);
  EXPECT_EQ(h2.at("brak kontrahenta"), h.at("brak kontrahenta"));
  const auto pozycje2 = LinieFazy(rerun, zd);
  ASSERT_EQ(pozycje2.size(), 3u) << rerun.out;
  const auto d2 = testing_support::LicznikiPodsumowania(pozycje2[2]);
  EXPECT_EQ(d2.at("starych"), d.at("Nowych"));
  EXPECT_EQ(d2.at("Nowych") + d2.at("zaktualizowanych"), 0);
  EXPECT_EQ(d2.at("brak nagłówka"), d.at("brak nagłówka"));
  EXPECT_EQ(d2.at("brak towaru"), d.at("brak towaru"));
  EXPECT_EQ(std::to_string(h.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM ZAMHEAD"));
  EXPECT_EQ(std::to_string(d.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM ZAMDETAIL"));
}

// Every phase's summary in the order of the run, each with the start line
// of its phase.
std::vector<std::pair<std::string, std::map<std::string, int>>> PodsumowaniaFaz(
    const HostRun& run) {
  std::vector<std::pair<std::string, std::map<std::string, int>>> wynik;
  std::string faza;
  for (const auto& l : run.LogLines()) {
    if (l.rfind("Rozpoczynam ", 0) == 0) faza = l;
    if (l.rfind("  Nowych: ", 0) == 0)
      wynik.emplace_back(faza, testing_support::LicznikiPodsumowania(l));
  }
  return wynik;
}

// The rerun's summaries against the first run's: the same `faz` phases in
// the same order, nothing added or updated, every row the first run left
// now unchanged, and what was refused refused again, for the same reasons.
void OczekujPowtorkiBezZmian(const HostRun& first, const HostRun& rerun, std::size_t faz) {
  const auto przed = PodsumowaniaFaz(first);
  const auto po = PodsumowaniaFaz(rerun);
  ASSERT_EQ(przed.size(), faz) << first.out;
  ASSERT_EQ(po.size(), przed.size()) << rerun.out;
  for (std::size_t i = 0; i < przed.size(); ++i) {
    const auto& [faza, a] = przed[i];
    const auto& b = po[i].second;
    EXPECT_EQ(po[i].first, faza);
    EXPECT_EQ(b.at("Nowych") + b.at("zaktualizowanych"), 0) << faza;
    EXPECT_EQ(b.at("starych"), a.at("Nowych") + a.at("starych") + a.at("zaktualizowanych")) << faza;
    for (const auto& [etykieta, n] : a) {
      if (etykieta != "Nowych" && etykieta != "starych" && etykieta != "zaktualizowanych") {
        EXPECT_EQ(b.at(etykieta), n) << faza << ": " << etykieta;
      }
    }
  }
}

// Every document option but orders on: the warehouse documents and their
// lines come last, the run ends well, and its rerun finds every row of
// every phase as the first run left it.
TEST_F(ImportWithSourceTest, FullImportWithWarehouseDocumentsAndItsRerun) {
  solvo_->Execute(
      {"INSERT INTO KONTRAHENT (ID, SKROTNAZWY, PELNANAZWA, IDODDZIALU) VALUES "
       "(900000, 'PARAGONY', 'Klient detaliczny', 1)"});
  // Bits 1 to 5 and 21: products, customers, contact persons, sales and
  // purchase documents, warehouse documents.
  Configure(subiekt_->Dsn(),
            "OPCJEIMPORTU = " + std::to_string(62 + (1 << 21)) + ", NAZWASKROTKON = 'PARAGONY'");
  const HostRun first = Run("--config 5 --op 550");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_EQ(first.LogLines().back(), "Cały import zakończony pomyślnie!");
  std::vector<std::int64_t> etapy;
  for (const auto* e : first.Named("WM_ETAP")) etapy.push_back(e->wParam);
  EXPECT_EQ(etapy, (std::vector<std::int64_t>{502, 503, 504, 515, 516, 517, 530, 530, 532, 533}));

  const auto naglowki =
      LinieFazy(first, "Rozpoczynam import nagłówków dokumentów magazynowych ...");
  ASSERT_EQ(naglowki.size(), 4u) << first.out;
  EXPECT_TRUE(std::regex_match(
      naglowki[1], std::regex("  Analiza dokumentów od: 01\\.[0-9]{2}\\.[0-9]{4} 00:00:00")))
      << naglowki[1];
  EXPECT_TRUE(std::regex_match(naglowki[2], std::regex("  Rekordów do analizy: [0-9]+")));
  const auto mh = testing_support::LicznikiPodsumowania(naglowki[3]);
  EXPECT_GT(mh.at("Nowych"), 0);
  EXPECT_EQ(std::to_string(mh.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM MAGHEAD"));
  // The documents issued for this run's invoices belong to them.
  EXPECT_NE(solvo_->Scalar("SELECT COUNT(*) FROM MAGHEAD WHERE IDFAKHEAD IS NOT NULL"), "0");
  const auto pozycje = LinieFazy(first, "Rozpoczynam import elementów dokumentów magazynowych ...");
  ASSERT_EQ(pozycje.size(), 3u) << first.out;
  const auto md = testing_support::LicznikiPodsumowania(pozycje[2]);
  EXPECT_GT(md.at("Nowych"), 0);
  EXPECT_GE(md.at("brak towaru"), 1);
  EXPECT_EQ(std::to_string(md.at("Nowych")), solvo_->Scalar("SELECT COUNT(*) FROM MAGDETAIL"));

  solvo_->Execute({"DELETE FROM BLOKADY"});
  const HostRun rerun = Run("--config 5 --op 550");
  ASSERT_EQ(rerun.exitCode, 0) << rerun.out;
  EXPECT_EQ(rerun.LogLines().back(), "Cały import zakończony pomyślnie!");
  // Products, customers, contact persons, the invoices' headers, lines and
  // payments, the warehouse documents' headers and lines.
  OczekujPowtorkiBezZmian(first, rerun, 8);
}

// Every import option on: all phases run in their order, the run ends well,
// and its rerun finds every row of every phase as the first run left it.
TEST_F(ImportWithSourceTest, FullImportWithEveryOptionAndItsRerun) {
  solvo_->Execute(
      {"INSERT INTO KONTRAHENT (ID, SKROTNAZWY, PELNANAZWA, IDODDZIALU) VALUES "
       "(900000, 'PARAGONY', 'Klient detaliczny', 1)"});
  // Bits 1 to 6 and 21: products, customers, contact persons, sales and
  // purchase documents, orders, warehouse documents.
  Configure(subiekt_->Dsn(),
            "OPCJEIMPORTU = " + std::to_string(126 + (1 << 21)) + ", NAZWASKROTKON = 'PARAGONY'");
  const HostRun first = Run("--config 5 --op 550");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_EQ(first.LogLines().back(), "Cały import zakończony pomyślnie!");
  std::vector<std::int64_t> etapy;
  for (const auto* e : first.Named("WM_ETAP")) etapy.push_back(e->wParam);
  EXPECT_EQ(etapy, (std::vector<std::int64_t>{502, 503, 504, 515, 516, 517, 530, 530, 528, 529, 531,
                                              532, 533}));

  solvo_->Execute({"DELETE FROM BLOKADY"});
  const HostRun rerun = Run("--config 5 --op 550");
  ASSERT_EQ(rerun.exitCode, 0) << rerun.out;
  EXPECT_EQ(rerun.LogLines().back(), "Cały import zakończony pomyślnie!");
  for (const auto& [faza, a] : PodsumowaniaFaz(first)) EXPECT_GT(a.at("Nowych"), 0) << faza;
  // Products, customers, contact persons, the invoices' headers, lines and
  // payments, the orders' headers and lines, the warehouse documents'
  // headers and lines.
  OczekujPowtorkiBezZmian(first, rerun, 10);
}

// The count line of the removal that starts with `poczatek`, and the line
// before it; empty when the removal did not run.
std::vector<std::string> LinieUsuwania(const HostRun& run, const std::string& poczatek) {
  const auto lines = run.LogLines();
  auto od = std::find(lines.begin(), lines.end(), poczatek);
  auto it = std::find_if(od, lines.end(),
                         [](const std::string& l) { return l.rfind("  Usunięto: ", 0) == 0; });
  if (od == lines.end() || it == lines.end()) return {};
  return std::vector<std::string>(od, it + 1);
}

int Usunieto(const std::vector<std::string>& linie) {
  return linie.empty() ? -1 : std::stoi(linie.back().substr(std::string("  Usunięto: ").size()));
}

// The year and month of the first day of the month `wstecz` months back.
std::string RokMiesiacWstecz(int wstecz) {
  const dt::CalendarDate d = dt::DecodeDate(dt::FirstDayOfMonthBefore(dt::Now(), wstecz));
  char tekst[16];
  std::snprintf(tekst, sizeof tekst, "%04d.%02d", d.year, d.month);
  return tekst;
}

// A full import, the source changed as a user changes it (documents and
// orders deleted, moved to another month, to a warehouse not selected, to a
// type not imported, a settlement deleted) and a second run: Solvo ends as
// a fresh import of the changed source would leave it.
TEST_F(ImportWithSourceTest, ASecondRunAfterChangesAtTheSourceMatchesAFreshImport) {
  const std::string paragony =
      "INSERT INTO KONTRAHENT (ID, SKROTNAZWY, PELNANAZWA, IDODDZIALU) VALUES "
      "(900000, 'PARAGONY', 'Klient detaliczny', 1)";
  // Bits 1 to 6: products, customers, contact persons, sales and purchase
  // documents, orders.
  const std::string ustawienia =
      "OPCJEIMPORTU = 126, NAZWASKROTKON = 'PARAGONY', MAGAZYNDEF = 'MAG, MAG2, MAG''4, SKLEP'";
  const std::string faktury = "Rozpoczynam usuwanie faktur skasowanych lub zmodyfikowanych ...";
  const std::string wplaty = "Rozpoczynam usuwanie wpłat skasowanych ...";
  const std::string zamowienia =
      "Rozpoczynam usuwanie zamówień skasowanych lub zmodyfikowanych ...";
  // The stand-in's documents span the 18 months before today.
  const std::string okres =
      "  Okres od: " + RokMiesiacWstecz(18) + " do: " + RokMiesiacWstecz(0) + " ...";
  // The period of the orders, as the stand-in has it now.
  const auto okresZamowien = [this] {
    return "  Okres od: " +
           subiekt_->Scalar(
               "SELECT to_char(MIN(dok_datawyst), 'YYYY.MM') || ' do: ' || "
               "to_char(MAX(dok_datawyst), 'YYYY.MM') FROM dbo.dok__dokument "
               "WHERE dok_typ = 16") +
           " ...";
  };
  solvo_->Execute({paragony});
  Configure(subiekt_->Dsn(), ustawienia);
  const HostRun first = Run("--config 5 --op 550");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_EQ(LinieUsuwania(first, faktury),
            (std::vector<std::string>{faktury, okres, "  Usunięto: 0"}));
  EXPECT_EQ(LinieUsuwania(first, wplaty), (std::vector<std::string>{wplaty, "  Usunięto: 0"}));
  EXPECT_EQ(LinieUsuwania(first, zamowienia),
            (std::vector<std::string>{zamowienia, okresZamowien(), "  Usunięto: 0"}));

  const auto zmiany = subiekt_->Change("--count 2 --seed 7");
  ASSERT_EQ(zmiany.size(), 10u) << testing::PrintToString(zmiany);
  const auto zmianyZamowien =
      subiekt_->Change("--count 2 --seed 8 --types 16 --what delete,move,warehouse,type");
  ASSERT_EQ(zmianyZamowien.size(), 8u) << testing::PrintToString(zmianyZamowien);
  solvo_->Execute({"DELETE FROM BLOKADY"});
  const HostRun second = Run("--config 5 --op 550");
  ASSERT_EQ(second.exitCode, 0) << second.out;
  EXPECT_EQ(second.LogLines().back(), "Cały import zakończony pomyślnie!");
  std::vector<std::int64_t> etapy;
  for (const auto* e : second.Named("WM_ETAP")) etapy.push_back(e->wParam);
  EXPECT_EQ(etapy,
            (std::vector<std::int64_t>{502, 503, 504, 515, 516, 517, 530, 530, 528, 529, 531}));
  const auto usuwanieFaktur = LinieUsuwania(second, faktury);
  ASSERT_EQ(usuwanieFaktur.size(), 3u) << second.out;
  EXPECT_EQ(usuwanieFaktur[1], okres);
  EXPECT_GT(Usunieto(usuwanieFaktur), 0);
  const auto usuwanieWplat = LinieUsuwania(second, wplaty);
  ASSERT_EQ(usuwanieWplat.size(), 2u) << second.out;
  EXPECT_GT(Usunieto(usuwanieWplat), 0);
  const auto usuwanieZamowien = LinieUsuwania(second, zamowienia);
  ASSERT_EQ(usuwanieZamowien.size(), 3u) << second.out;
  EXPECT_EQ(usuwanieZamowien[1], okresZamowien());
  EXPECT_GT(Usunieto(usuwanieZamowien), 0);

  const auto swiezy = SolvoTestDb::Create("swiezy");
  swiezy->Execute({paragony,
                   "INSERT INTO KONFIMPORT (IDKONFIMPORT, IDODDZIALU, IDOPERATORA, SERWER, "
                   "LOGIN, HASLO, OPCJE, OPCJEIMPORTU, OPCJEAKTUALIZACJI, KATALOG1, "
                   "OKRESANALIZY, WERSJAZRODLA) VALUES (5, 1, 1, '" +
                       subiekt_->Dsn() + "', 'subiekt', 'subiekt', 0, 0, 0, '" +
                       swiezy->Directory() + "/log/', 12, 1)",
                   "UPDATE KONFIMPORT SET " + ustawienia});
  const HostRun fresh =
      RunHost(swiezy->Directory() + "/run",
              "--db '" + swiezy->ConnectString() + "' --session 3 --config 5 --op 550");
  ASSERT_EQ(fresh.exitCode, 0) << fresh.out;
  const auto oczekiwane = swiezy->SourceDocuments();
  ASSERT_FALSE(oczekiwane.empty());
  EXPECT_EQ(solvo_->SourceDocuments(), oczekiwane);
}

TEST_F(ImportWithSourceTest, OperationFiveTenImportsTheInvoiceHeaders) {
  Configure(subiekt_->Dsn(), "OPCJEIMPORTU = 16");  // sales only
  const HostRun run = Run("--config 5 --op 510");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(run.Named("WM_ETAP").empty());
  // Without a customer for receipts the phase says so again as it starts.
  const auto linie = LinieNaglowkowFaktur(run);
  ASSERT_EQ(linie.size(), 10u) << run.out;
  EXPECT_EQ(linie[4], "Brak kontrahenta dla paragonów (paragony nie będą importowane)");
  EXPECT_GT(testing_support::LicznikiPodsumowania(linie[9]).at("Nowych"), 0);
  EXPECT_NE(solvo_->Scalar("SELECT COUNT(*) FROM FAKHEAD"), "0");
  // Their payers came in on demand.
  EXPECT_NE(solvo_->Scalar("SELECT COUNT(*) FROM KONTRAHENT"), "0");
}

TEST_F(ImportWithSourceTest, CtrlCInTheHostStopsTheRunAndLeavesTheWorkingLog) {
  // Product 50 was imported before and has changed since: its update waits
  // on a lock the test holds, so the products phase is surely still running
  // when the host is told to stop.
  solvo_->Execute({"INSERT INTO TOWARY (ID, NAZWA) VALUES (900001, 'stara nazwa')",
                   "INSERT INTO IMPEKSP (IDIMPEKSP, IDLICZ, IDTABELI, IDOUT, IDSYSTEMOUT, "
                   "WERSJAZRODLA) VALUES (GEN_ID(IDIMPEKSP_ID, 1), 900001, 42, '50', 5, 1)"});
  fb::Transaction blokada(&solvo_->Admin(), fb::EndAction::Rollback);
  fb::Query zajmij(&solvo_->Admin(), &blokada);
  zajmij.SetSql({"UPDATE TOWARY SET NAZWA = 'zajęta' WHERE ID = 900001"});
  zajmij.ExecSQL();
  Configure(subiekt_->Dsn(), "OPCJEIMPORTU = 6");  // products and customers on
  const HostRun run = testing_support::RunHostInterrupted(
      solvo_->Directory() + "/run",
      "--db '" + solvo_->ConnectString() + "' --session 3 --config 5 --op 550",
      "\"name\": \"WM_ETAP\", \"wParam\": 502", [&blokada] {
        // The posted TERMINATE needs a moment to reach the importer.
        usleep(500'000);
        blokada.Rollback();
      });
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(run.HasLogLine("IMPORT PRZERWANY!"));
  EXPECT_FALSE(run.HasLogLine("Cały import zakończony pomyślnie!"));
  // The products phase stopped; the code of the next enabled phase is still
  // announced, and that phase does not run.
  const auto etapy = run.Named("WM_ETAP");
  ASSERT_EQ(etapy.size(), 2u) << run.out;
  EXPECT_EQ(etapy[0]->wParam, 502);
  EXPECT_EQ(etapy[1]->wParam, 503);
  for (const auto& line : run.LogLines()) EXPECT_NE(line, "Rozpoczynam import kontrahentów...");
  EXPECT_EQ(EndParam(run), 1);
  // An interrupted run leaves its working log for the administrator.
  const std::string pracuje = LogDir() + "subiektGT_ODDZIAL#1_PRACUJE.log";
  ASSERT_TRUE(std::filesystem::exists(pracuje));
  std::ifstream in(pracuje);
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(log.find("Czas pracy importu: "), std::string::npos) << log;
}

}  // namespace
