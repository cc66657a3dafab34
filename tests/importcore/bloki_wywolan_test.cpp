// Whole passes that send several rows per round trip, against a reference
// Solvo database, each compared with the same pass made one call per row:
// the host's messages, the run log, what Solvo holds (and in which
// transaction each row was committed) and the result must be the same, for
// plain rows and for every way a row can interleave with the rows held back
// (the phase's own outcomes, lines logged before a call, on-demand imports,
// other calls on the shared transaction, long texts, errors, stops).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/formaty_procesu.h"
#include "importcore/faza.h"
#include "importcore/fpp_cs.h"
#include "importcore/import_cache.h"
#include "importcore/komunikaty_okna.h"
#include "importcore/konwencje_importu.h"
#include "importcore/parametry_procedury.h"
#include "importcore/silnik_fazy.h"
#include "importcore/transakcja_importu.h"
#include "platform/firebird/query.h"
#include "platform/firebird/stored_proc.h"
#include "platform/firebird/transaction.h"
#include "tests/support/recording_channel.h"
#include "tests/support/solvo_test_db.h"
#include "tests/support/zrodlo_firebird.h"

namespace {

using testing_support::RecordingChannel;
using testing_support::SolvoTestDb;
using testing_support::SysdbaPassword;
using testing_support::TZrodloFirebird;

constexpr int kWierszy = 30;
constexpr int kWierszyDuzego = 4500;

class TWatekTestowy final : public TFppCS {
 public:
  explicit TWatekTestowy(std::unique_ptr<RecordingChannel> kanal)
      : TFppCS(550, 203, std::move(kanal)) {}
  void Execute() override {}
};

// The on-demand side: one record of SP_POBOCZNA, answered from the cache
// when it was imported before. The source has no record 0, and its read of
// record -7 fails.
struct TPoboczny {
  std::int32_t id = 0;
};
constexpr const char* kWyjscia[] = {"OID", "OAKCJA"};
constexpr TParametr<TPoboczny> kWejsciaPoboczne[] = {{"AID", Liczba(&TPoboczny::id)}};
constexpr TOpisProcedury<TPoboczny> kProceduraPoboczna = {kWyjscia, 0, 1, kWejsciaPoboczne};
constexpr TWynikFazy kWynikiPoboczne[] = {{0, 0, "TP DOD: ", nullptr, true}};
constexpr TOpisFazy kOpisPoboczny = {
    .naglowekWyjatku = "TP Wyjątek(1)",
    .wyniki = kWynikiPoboczne,
    .listaCache = TImportCache::kKontrahenci,
};

class TFazaPoboczna final : public TFaza<TPoboczny> {
 public:
  TFazaPoboczna(TFppCS& watek, TZrodloFirebird& zrodlo, fb::StoredProc& procedura)
      : TFaza(kOpisPoboczny), watek_(watek), zrodlo_(zrodlo), procedura_(procedura) {}
  std::string Zapytanie(bool) const override {
    return "SELECT CAST(:ID AS INTEGER) AS ID FROM RDB$DATABASE "
           "WHERE CAST(:ID AS INTEGER) <> 0 AND 1 / (CAST(:ID AS INTEGER) + 7) IS NOT NULL";
  }
  void Otwarte() override {}
  std::int64_t Wypelnij(TPoboczny& p) override {
    p.id = zrodlo_.Id();
    return p.id;
  }
  int Wywolaj(const TPoboczny& p, std::int32_t& idSolvo) override {
    return WywolajProcedure(procedura_, kProceduraPoboczna, {watek_.Opcje, 5}, p, idSolvo);
  }
  std::string Kolumny(const TPoboczny& p, std::int32_t idSolvo) const override {
    return TekstKolumn({std::to_string(p.id), std::to_string(idSolvo)});
  }

 private:
  TFppCS& watek_;
  TZrodloFirebird& zrodlo_;
  fb::StoredProc& procedura_;
};

// The phase under test: SP_BLOKI for each row of ZRODLO.
struct TRekordBloku {
  std::int32_t id = 0;
  std::string tekst;
  std::string opis;
  std::int32_t poboczny = 0;
};
constexpr TParametr<TRekordBloku> kWejscia[] = {
    {"AID", Liczba(&TRekordBloku::id)},
    {"ATEKST", Tekst(&TRekordBloku::tekst, 20)},
    {"AOPIS", TekstCaly(&TRekordBloku::opis)},
    {"APOBOCZNY", Liczba(&TRekordBloku::poboczny)},
};
constexpr TOpisProcedury<TRekordBloku> kProcedura = {kWyjscia, 0, 1, kWejscia};

enum { kNowych, kStarych, kOdrzuconych };
constexpr TWynikFazy kWyniki[] = {
    {0, kNowych, "TB DOD: ", nullptr, true},
    {1, kStarych, "TB STA: ", nullptr, true},
    {5, kOdrzuconych, "TB ODR: ", "Odrzucony: ", false},
};
constexpr TPozycjaPodsumowania kPodsumowanie[] = {
    {"  Nowych: ", kNowych}, {", starych: ", kStarych}, {", odrzuconych: ", kOdrzuconych}};
constexpr TOpisFazy kOpis = {
    .liniaStartu = "Rozpoczynam import blokami...",
    .naglowekKolumn = "AKCJA ID WIDZIANYCH",
    .naglowekWyjatku = "TB Wyjątek(1)",
    .wyniki = kWyniki,
    .podsumowanie = kPodsumowanie,
    .listaCache = TImportCache::kTowary,
    .zatwierdzajCo = 7,
};
// Fewer commits: blocks follow each other between two commits.
constexpr TOpisFazy kOpisRzadki = [] {
  TOpisFazy opis = kOpis;
  opis.zatwierdzajCo = 13;
  return opis;
}();
// The same with the real commit interval.
constexpr TOpisFazy kOpisDuzy = [] {
  TOpisFazy opis = kOpis;
  opis.zatwierdzajCo = kWierszyMiedzyZatwierdzeniami;
  return opis;
}();

// What a row does besides its call, by its id.
struct TScenariusz {
  std::set<int> zle = {};               // the procedure refuses it with an exception
  std::set<int> dlugie = {};            // a description longer than a block's room
  std::set<int> odrzucone = {};         // the phase's own outcome 5, no call
  std::set<int> logujPrzed = {};        // lines logged before its call
  std::set<int> szczegolowoPrzed = {};  // a detailed-log line alone, first thing before its call
  std::map<int, int> naZadanie = {};    // an on-demand import of this id (< 0 fails)
  std::set<int> bezposrednio = {};      // SP_POBOCZNA called directly before its call
  std::optional<int> stopPo = {};       // TERMINATE after it
  std::optional<int> stopPrzy = {};     // TERMINATE while it is filled
  std::optional<int> stopPrzed = {};    // TERMINATE during its PrzedWywolaniem
  std::optional<int> bladPrzed = {};    // an error of its own before its call
  bool logSzczegolowy = true;
  bool dwaRazy = false;  // the pass runs twice, the second compared
  // The rows of ZRODLO_DUZE, a commit after every 2000th, blocks as large
  // as they come.
  bool duzy = false;
  bool rzadko = false;  // a commit after every 13th row, not every 7th
  // On the host's side: TERMINATE, with a cancel of the Solvo call then
  // running, when the reject line of this row arrives.
  std::optional<int> stopPrzyOdrzucie = {};
  // Its call waits on a row lock another transaction holds, until cancelled.
  std::optional<int> czeka = {};
  // TERMINATE 300 ms after the pass began, then a cancel of the Solvo call
  // running every 20 ms, as the host application's stop does (every second).
  bool stopPoPauzie = false;
};

// A host that answers a reject line by stopping the run, as the host
// application's TERMINATE does (the flag, then a cancel of whatever runs on
// the Solvo connection).
class TKanalStopujacy final : public RecordingChannel {
 public:
  void WyslijTekst(std::uint32_t msg, const std::string& tekst) override {
    RecordingChannel::WyslijTekst(msg, tekst);
    if (msg == WM_LOG_ODRZUT && przyOdrzucie && tekst.find(*przyOdrzucie) != std::string::npos)
      stop();
  }
  std::optional<std::string> przyOdrzucie;
  std::function<void()> stop;
};

class TFazaBlokow final : public TFaza<TRekordBloku> {
 public:
  TFazaBlokow(TFppCS& watek, TZrodloFirebird& zrodlo, fb::StoredProc& procedura,
              const TScenariusz& scenariusz, std::function<int(int)> naZadanie,
              fb::StoredProc& poboczna)
      : TFaza(scenariusz.duzy     ? kOpisDuzy
              : scenariusz.rzadko ? kOpisRzadki
                                  : kOpis),
        watek_(watek),
        zrodlo_(zrodlo),
        procedura_(procedura),
        scenariusz_(scenariusz),
        naZadanie_(std::move(naZadanie)),
        poboczna_(poboczna) {}

  std::string Zapytanie(bool) const override {
    return scenariusz_.duzy ? "SELECT ID FROM ZRODLO_DUZE ORDER BY ID"
                            : "SELECT ID FROM ZRODLO ORDER BY ID";
  }
  void Otwarte() override {}
  std::int64_t Wypelnij(TRekordBloku& r) override {
    r.id = zrodlo_.Id();
    if (scenariusz_.stopPrzy == r.id) watek_.Terminate();
    r.tekst = scenariusz_.zle.contains(r.id) ? "zły" : "wiersz " + std::to_string(r.id);
    r.opis = scenariusz_.dlugie.contains(r.id) ? std::string(600, 'd') + "ł"
                                               : "opis " + std::to_string(r.id);
    r.poboczny = 0;
    return r.id;
  }
  std::optional<int> PrzedWywolaniem(TRekordBloku& r) override {
    if (scenariusz_.szczegolowoPrzed.contains(r.id))
      watek_.LogujSzczegolowo("TB SAM: " + std::to_string(r.id));
    if (scenariusz_.bladPrzed == r.id)
      throw std::runtime_error("awaria przed " + std::to_string(r.id));
    if (scenariusz_.stopPrzed == r.id) watek_.Terminate();
    if (scenariusz_.logujPrzed.contains(r.id)) {
      watek_.LogujSzczegolowo("TB PRZED: " + std::to_string(r.id));
      watek_.Loguj("  przed " + std::to_string(r.id));
    }
    if (const auto z = scenariusz_.naZadanie.find(r.id); z != scenariusz_.naZadanie.end())
      r.poboczny = naZadanie_(z->second);
    if (scenariusz_.bezposrednio.contains(r.id)) {
      TPoboczny p{1000 + r.id};
      std::int32_t id = 0;
      WywolajProcedure(poboczna_, kProceduraPoboczna, {watek_.Opcje, 5}, p, id);
    }
    if (scenariusz_.odrzucone.contains(r.id)) return 5;
    return std::nullopt;
  }
  int Wywolaj(const TRekordBloku& r, std::int32_t& idSolvo) override {
    return WywolajProcedure(procedura_, kProcedura, {watek_.Opcje, 5}, r, idSolvo);
  }
  std::unique_ptr<TProceduraFazy<TRekordBloku>> Procedura() override {
    return ProceduraFazy(procedura_, kProcedura, {watek_.Opcje, 5});
  }
  std::string Kolumny(const TRekordBloku& r, std::int32_t idSolvo) const override {
    return TekstKolumn({std::to_string(r.id), std::to_string(idSolvo)});
  }
  std::string Klucz(const TRekordBloku& r, std::int32_t) const override {
    return "wiersz " + std::to_string(r.id);
  }

 private:
  TFppCS& watek_;
  TZrodloFirebird& zrodlo_;
  fb::StoredProc& procedura_;
  const TScenariusz& scenariusz_;
  std::function<int(int)> naZadanie_;
  fb::StoredProc& poboczna_;
};

// What one pass left behind.
struct TPrzebieg {
  std::int32_t wynik = 0;
  std::vector<std::string> komunikaty;  // every message to the host
  std::vector<std::string> log;         // the run log
  std::string bloki;                    // SP_BLOKI's rows, each with its transaction's rank
  std::string poboczne;                 // SP_POBOCZNA's rows
  bool przerwany = false;
  int przygotowaneBloki = 0;  // EXECUTE BLOCK statements prepared by the pass
};

class BlokiWywolanTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = SolvoTestDb::Create("bloki_wywolan").release();
    db_->Execute({
        "CREATE TABLE ZRODLO (ID INTEGER NOT NULL PRIMARY KEY)",
        "CREATE TABLE BLOKI (ID INTEGER, TEKST VARCHAR(20), OPIS BLOB SUB_TYPE TEXT, "
        "POBOCZNY INTEGER, TR INTEGER)",
        "CREATE INDEX BLOKI_ID ON BLOKI (ID)",
        "CREATE TABLE LICZNIK (WIERSZY INTEGER)",
        "INSERT INTO LICZNIK VALUES (0)",
        "CREATE TABLE POBOCZNE (ID INTEGER, WIDZIANYCH INTEGER, TR INTEGER)",
        "CREATE TABLE CZEKA (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)",
        "CREATE EXCEPTION E_BLOKI 'blok'",
        // The Solvo id each row gets is the number of rows the procedure
        // sees (kept in LICZNIK): a row sent out of its turn shows in every
        // line after it.
        "CREATE PROCEDURE SP_BLOKI (AID INTEGER, ATEKST VARCHAR(20), AOPIS BLOB SUB_TYPE TEXT, "
        "APOBOCZNY INTEGER) RETURNS (OID INTEGER, OAKCJA SMALLINT) AS BEGIN "
        "OAKCJA = 0; "
        "IF (EXISTS (SELECT 1 FROM BLOKI WHERE ID = :AID)) THEN BEGIN "
        "UPDATE BLOKI SET TEKST = :ATEKST, OPIS = :AOPIS WHERE ID = :AID; OAKCJA = 1; END "
        "ELSE BEGIN "
        "INSERT INTO BLOKI VALUES (:AID, :ATEKST, :AOPIS, :APOBOCZNY, CURRENT_TRANSACTION); "
        "UPDATE LICZNIK SET WIERSZY = WIERSZY + 1; END "
        "UPDATE CZEKA SET V = V + 1 WHERE ID = :AID; "
        "IF (ATEKST = 'zły') THEN EXCEPTION E_BLOKI 'odmowa ' || AID; "
        "OID = (SELECT WIERSZY FROM LICZNIK) + (SELECT COUNT(*) FROM POBOCZNE) * 100; END",
        "CREATE PROCEDURE SP_POBOCZNA (AID INTEGER) RETURNS (OID INTEGER, OAKCJA SMALLINT) AS "
        "BEGIN IF (AID < 0) THEN EXCEPTION E_BLOKI 'poboczna ' || AID; "
        "INSERT INTO POBOCZNE VALUES (:AID, (SELECT WIERSZY FROM LICZNIK), CURRENT_TRANSACTION); "
        "OID = (SELECT WIERSZY FROM LICZNIK); OAKCJA = 0; END",
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kWierszy) +
            ") DO BEGIN INSERT INTO ZRODLO (ID) VALUES (:I); I = I + 1; END END",
        "CREATE TABLE ZRODLO_DUZE (ID INTEGER NOT NULL PRIMARY KEY)",
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " +
            std::to_string(kWierszyDuzego) +
            ") DO BEGIN INSERT INTO ZRODLO_DUZE (ID) VALUES (:I); I = I + 1; END END",
    });
  }
  static void TearDownTestSuite() {
    unsetenv("SUBIEKTGT_IMPORT_JEDNO_WYWOLANIE");
    unsetenv("SUBIEKTGT_IMPORT_WIERSZY_W_BLOKU");
    delete db_;
    db_ = nullptr;
  }

  void SetUp() override {
    UstawFormatyProcesu();
    baza_.databaseName = db_->ConnectString();
    baza_.params = {"user_name=sysdba", "password=" + SysdbaPassword(), "lc_ctype=WIN1250"};
    baza_.Open();
    transakcja_.options = fb::TransactionOptions::ReadCommittedWait();
  }

  // One pass, made by one call per row or in blocks (of at most 4 rows,
  // unless the scenario is the large one).
  TPrzebieg Przebieg(const TScenariusz& scenariusz, bool blokami) {
    db_->Execute({"DELETE FROM BLOKI", "DELETE FROM POBOCZNE", "DELETE FROM CZEKA",
                  "UPDATE LICZNIK SET WIERSZY = 0"});
    unsetenv("SUBIEKTGT_IMPORT_WIERSZY_W_BLOKU");
    if (blokami) {
      unsetenv("SUBIEKTGT_IMPORT_JEDNO_WYWOLANIE");
      if (!scenariusz.duzy) setenv("SUBIEKTGT_IMPORT_WIERSZY_W_BLOKU", "4", 1);
    } else {
      setenv("SUBIEKTGT_IMPORT_JEDNO_WYWOLANIE", "1", 1);
    }
    TPrzebieg p;
    for (int runda = scenariusz.dwaRazy ? 2 : 1; runda > 0; --runda) p = Jeden(scenariusz);
    p.bloki = Tabela("SELECT ID, TEKST, OPIS, POBOCZNY, TR FROM BLOKI ORDER BY ID");
    p.poboczne = Tabela("SELECT ID, WIDZIANYCH, TR FROM POBOCZNE ORDER BY ID");
    return p;
  }

  TPrzebieg Jeden(const TScenariusz& scenariusz) {
    auto kanal = std::make_unique<TKanalStopujacy>();
    TKanalStopujacy& nagrania = *kanal;
    TWatekTestowy watek(std::move(kanal));
    if (scenariusz.stopPrzyOdrzucie) {
      nagrania.przyOdrzucie = '"' + std::to_string(*scenariusz.stopPrzyOdrzucie) + '"';
      nagrania.stop = [&] {
        watek.Terminate();
        baza_.CancelOperation();
      };
    }
    watek.Opcje.LogSzczegolowy = scenariusz.logSzczegolowy;
    TImportCache cache;
    TTransakcjaSolvo transakcja(transakcja_);
    TZrodloFirebird zrodlo(baza_), zrodloPoboczne(baza_);
    fb::StoredProc procedura(&baza_, &transakcja_, "SP_BLOKI");
    fb::StoredProc poboczna(&baza_, &transakcja_, "SP_POBOCZNA");
    TFazaPoboczna fazaPoboczna(watek, zrodloPoboczne, poboczna);
    auto naZadanie = [&](int id) {
      return WykonajFaze(fazaPoboczna, TSrodowiskoFazy{watek, cache, transakcja, zrodloPoboczne},
                         id);
    };
    // A TERMINATE that comes between two rows.
    zrodlo.poWierszu = [&](int id) {
      if (id == scenariusz.stopPo) watek.Terminate();
    };
    TFazaBlokow faza(watek, zrodlo, procedura, scenariusz, naZadanie, poboczna);
    TSilnikFazy<TRekordBloku> silnik(faza, TSrodowiskoFazy{watek, cache, transakcja, zrodlo});
    std::optional<fb::Transaction> blokada;
    if (scenariusz.czeka) {
      const std::string id = std::to_string(*scenariusz.czeka);
      db_->Execute({"INSERT INTO CZEKA VALUES (" + id + ", 0)"});
      blokada.emplace(&db_->Admin(), fb::EndAction::Rollback);
      fb::Query zajmij(&db_->Admin(), &*blokada);
      zajmij.SetSql({"UPDATE CZEKA SET V = -1 WHERE ID = " + id});
      zajmij.ExecSQL();
    }
    std::atomic<bool> koniec = false;
    std::thread stop;
    if (scenariusz.stopPoPauzie) {
      stop = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        watek.Terminate();
        for (; !koniec; std::this_thread::sleep_for(std::chrono::milliseconds(20)))
          baza_.CancelOperation();
      });
    }
    TPrzebieg p;
    p.wynik = silnik.CalaBaza();
    koniec = true;
    if (stop.joinable()) stop.join();
    if (blokada) blokada->Rollback();
    p.przygotowaneBloki = std::stoi(
        db_->Scalar("SELECT COUNT(*) FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A "
                    "ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID WHERE A.MON$REMOTE_PID = " +
                    std::to_string(getpid()) +
                    " AND S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                    "AND S.MON$SQL_TEXT STARTING WITH 'EXECUTE BLOCK'"));
    // What was left uncommitted (a stop) goes, so that the rounds compare.
    if (transakcja_.Active()) transakcja_.Commit();
    for (const auto& m : nagrania.Messages())
      p.komunikaty.push_back(std::to_string(m.msg) + " " + std::to_string(m.wParam) + " " +
                             std::to_string(m.lParam) + " " + m.text.value_or("-") +
                             (m.posted ? " (post)" : ""));
    p.log = watek.BuforLogu;
    p.przerwany = watek.Przerwany();
    return p;
  }

  // The rows of a select, one line each; a column named TR holds a
  // transaction number, shown as the rank of its first appearance.
  std::string Tabela(const std::string& select) {
    fb::Transaction t(&baza_, fb::EndAction::Rollback);
    fb::Query q(&baza_, &t);
    q.SetSqlText(select);
    std::map<std::string, int> transakcje;
    std::string tekst;
    for (q.Open(); !q.Eof(); q.Next()) {
      for (std::size_t i = 0; i + 1 < q.FieldCount(); ++i) tekst += q.Field(i).AsString() + "|";
      const auto tr = transakcje.emplace(q.FieldByName("TR").AsString(), transakcje.size() + 1);
      tekst += "T" + std::to_string(tr.first->second) + "\n";
    }
    return tekst;
  }

  static SolvoTestDb* db_;
  fb::Database baza_;
  fb::Transaction transakcja_{&baza_, fb::EndAction::Rollback};
};

SolvoTestDb* BlokiWywolanTest::db_ = nullptr;

// The messages a run with this error text in its error report holds.
bool ZglosilBlad(const TPrzebieg& p, const std::string& tekst) {
  for (const auto& k : p.komunikaty) {
    if (k.find(tekst) != std::string::npos && k.find("Wyjątek") != std::string::npos) return true;
  }
  return false;
}

TEST_F(BlokiWywolanTest, EveryKindOfRowGivesThePassOneCallPerRowGives) {
  struct Przypadek {
    const char* nazwa;
    TScenariusz scenariusz;
    const char* blad;  // a text of the error report; "" for none
  };
  const Przypadek przypadki[] = {
      {"plain rows", {}, ""},
      {"a rerun, every row unchanged", {.dwaRazy = true}, ""},
      {"the phase's own outcomes, a run longer than the rows held",
       {.odrzucone = {3, 4, 9, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
       ""},
      {"lines logged before a call", {.logujPrzed = {5, 6, 13}}, ""},
      {"on-demand imports, one of them found in the cache",
       {.naZadanie = {{3, 103}, {6, 106}, {7, 103}, {12, 112}}},
       ""},
      {"another call on the shared transaction", {.bezposrednio = {5, 11}}, ""},
      {"texts too long for a block", {.dlugie = {2, 6, 7, 8, 20}}, ""},
      {"the detailed log off", {.odrzucone = {4}, .logujPrzed = {6}, .logSzczegolowy = false}, ""},
      {"detailed-log lines alone before a call",
       {.dlugie = {13}, .odrzucone = {7}, .szczegolowoPrzed = {3, 5, 6, 7, 13, 14, 30}},
       ""},
      {"a detailed-log line, then an on-demand import and a line logged",
       {.logujPrzed = {11}, .szczegolowoPrzed = {6, 9, 11}, .naZadanie = {{6, 106}}},
       ""},
      {"a detailed-log line of the failing row",
       {.zle = {10}, .szczegolowoPrzed = {9, 10}},
       "odmowa 10"},
      {"a detailed-log line after a row that fails",
       {.zle = {9}, .szczegolowoPrzed = {10, 11}},
       "odmowa 9"},
      {"a detailed-log line, then an error of the row's own",
       {.szczegolowoPrzed = {9, 10}, .bladPrzed = 10},
       "awaria przed 10"},
      {"a detailed-log line, then a stop", {.szczegolowoPrzed = {9, 10}, .stopPrzed = 10}, ""},
      {"an error in the middle of a block", {.zle = {10}}, "odmowa 10"},
      {"an error in the first row of a block", {.zle = {8}}, "odmowa 8"},
      {"an error in a row that commits", {.zle = {14}}, "odmowa 14"},
      {"an error in the last row", {.zle = {kWierszy}}, "odmowa 30"},
      {"an error of a row's own before its call", {.bladPrzed = 10}, "awaria przed 10"},
      {"an on-demand import that fails", {.naZadanie = {{10, -5}}}, "poboczna -5"},
      {"on-demand imports of records the source does not have",
       {.naZadanie = {{3, 0}, {5, 0}, {6, 103}, {12, 0}}},
       ""},
      {"an on-demand import whose source read fails", {.naZadanie = {{10, -7}}}, "divide by zero"},
      {"an error found after asking for a record the source lacks",
       {.zle = {9}, .naZadanie = {{10, 0}, {11, 0}}},
       "odmowa 9"},
      {"an error found by an on-demand import whose source read fails",
       {.zle = {9}, .naZadanie = {{10, -7}}},
       "odmowa 9"},
      {"an error found by an on-demand import", {.zle = {9}, .naZadanie = {{10, 110}}}, "odmowa 9"},
      {"an error found by a line logged", {.zle = {9}, .logujPrzed = {10}}, "odmowa 9"},
      {"an error found by another call", {.zle = {9}, .bezposrednio = {10}}, "odmowa 9"},
      {"an error found by a long text", {.zle = {9}, .dlugie = {10}}, "odmowa 9"},
      {"a stop between rows", {.stopPo = 10}, ""},
      {"a stop while a row is filled", {.stopPrzy = 10}, ""},
      {"a stop before a row's call", {.stopPrzed = 10}, ""},
      {"a stop that cancels a call waiting on a lock", {.czeka = 7, .stopPoPauzie = true}, ""},
  };
  for (const Przypadek& p : przypadki) {
    for (const bool rzadko : {false, true}) {
      SCOPED_TRACE(std::string(p.nazwa) + (rzadko ? ", a commit after every 13th row" : ""));
      TScenariusz scenariusz = p.scenariusz;
      scenariusz.rzadko = rzadko;
      const TPrzebieg jednoWywolanie = Przebieg(scenariusz, false);
      const TPrzebieg bloki = Przebieg(scenariusz, true);
      EXPECT_EQ(bloki.komunikaty, jednoWywolanie.komunikaty);
      EXPECT_EQ(bloki.log, jednoWywolanie.log);
      EXPECT_EQ(bloki.bloki, jednoWywolanie.bloki);
      EXPECT_EQ(bloki.poboczne, jednoWywolanie.poboczne);
      EXPECT_EQ(bloki.wynik, jednoWywolanie.wynik);
      EXPECT_EQ(bloki.przerwany, jednoWywolanie.przerwany);
      EXPECT_EQ(jednoWywolanie.przygotowaneBloki, 0);
      EXPECT_GT(bloki.przygotowaneBloki, 0);
      EXPECT_EQ(ZglosilBlad(jednoWywolanie, p.blad), *p.blad != '\0');
    }
  }
}

TEST_F(BlokiWywolanTest, RowsAreCommittedAfterEverySeventhAndAtTheEnd) {
  const TPrzebieg p = Przebieg({}, true);
  std::string oczekiwane;
  for (int id = 1; id <= kWierszy; ++id)
    oczekiwane += std::to_string(id) + "|wiersz " + std::to_string(id) + "|opis " +
                  std::to_string(id) + "|0|T" + std::to_string((id - 1) / 7 + 1) + "\n";
  EXPECT_EQ(p.bloki, oczekiwane);
  EXPECT_EQ(p.wynik, kWierszy);
}

TEST_F(BlokiWywolanTest, ALargePassCommitsAfterEvery2000thRowAndAtTheEnd) {
  const TPrzebieg jednoWywolanie = Przebieg({.duzy = true}, false);
  const TPrzebieg bloki = Przebieg({.duzy = true}, true);
  EXPECT_EQ(bloki.bloki, jednoWywolanie.bloki);
  EXPECT_EQ(bloki.komunikaty, jednoWywolanie.komunikaty);
  std::string oczekiwane;
  for (int id = 1; id <= kWierszyDuzego; ++id)
    oczekiwane += std::to_string(id) + "|wiersz " + std::to_string(id) + "|opis " +
                  std::to_string(id) + "|0|T" + std::to_string((id - 1) / 2000 + 1) + "\n";
  EXPECT_EQ(bloki.bloki, oczekiwane);
}

// A block goes while the one before is accounted for only when nothing of
// that one goes to the host: a host that answers a reject line with a stop
// cancels no block in flight. The rows read into blocks before the stop are
// sent (here up to row 9: row 2's block is accounted for when the next one
// is full), and nothing is cancelled or reported.
TEST_F(BlokiWywolanTest, AStopAnsweringARejectLineCancelsNoBlockInFlight) {
  const TPrzebieg p = Przebieg({.odrzucone = {2}, .rzadko = true, .stopPrzyOdrzucie = 2}, true);
  EXPECT_TRUE(p.przerwany);
  EXPECT_FALSE(ZglosilBlad(p, ""));
  std::string oczekiwane;
  for (int id = 1; id <= 9; ++id) {
    if (id != 2)
      oczekiwane += std::to_string(id) + "|wiersz " + std::to_string(id) + "|opis " +
                    std::to_string(id) + "|0|T1\n";
  }
  EXPECT_EQ(p.bloki, oczekiwane);
}

TEST_F(BlokiWywolanTest, AnErrorInABlockIsTheServersOwnForThatRow) {
  const TPrzebieg p = Przebieg({.zle = {10}}, true);
  std::vector<std::string> bledy;
  for (const auto& k : p.komunikaty) {
    if (k.find("Wyjątek") != std::string::npos) bledy.push_back(k);
  }
  ASSERT_EQ(bledy.size(), 1u);
  EXPECT_NE(bledy[0].find("TB Wyjątek(1): -836 - exception "), std::string::npos) << bledy[0];
  EXPECT_NE(bledy[0].find("odmowa 10"), std::string::npos) << bledy[0];
  EXPECT_EQ(bledy[0].find("At block"), std::string::npos) << bledy[0];
  EXPECT_EQ(p.log.back(), "wiersz 10");
  // The rows since the last commit (8 and 9) went with the rollback.
  EXPECT_EQ(std::count(p.bloki.begin(), p.bloki.end(), '\n'), 7);
}

}  // namespace
