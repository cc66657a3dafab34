// The removal of deleted invoices, orders and payments through both
// databases: the month passes, the outside step, a source without
// documents, the errors and stops that end the driver, the payments of the
// analysis window, and a second run over a changed source that leaves Solvo
// as a fresh import of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "importcore/komunikaty_okna.h"
#include "importcore/konwencje_importu.h"
#include "platform/firebird/query.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/query.h"
#include "platform/time/formats.h"
#include "subiektgt/usuwanie_dokumentow.h"
#include "subiektgt/usuwanie_wplat.h"
#include "tests/support/document_fixture.h"
#include "tests/support/separate_run.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::StartsWith;
using testing_support::DocumentPhaseTest;
using testing_support::SeparateRun;
using testing_support::SolvoTestDb;

const std::string kStart = "Rozpoczynam usuwanie faktur skasowanych lub zmodyfikowanych ...";
const std::string kStartZamowien =
    "Rozpoczynam usuwanie zamówień skasowanych lub zmodyfikowanych ...";
const std::string kStartWplat = "Rozpoczynam usuwanie wpłat skasowanych ...";
// Every warehouse but "MAG 3" (id 3).
const char* const kBezMag3 = "MAG, MAG2, MAG'4, SKLEP";

// A kind of document the removal compares month by month, as the tests
// make and look at its Solvo records.
struct Rodzaj {
  const char* nazwa;
  const TOpisUsuwania& opis;
  void (TThSubiektImp::*usun)();
  const char* tabela;
  const char* kolumnaDaty;
  const char* kolumnaNumeru;
  int idTabeli;
  // The trigger that gives a link its record's branch.
  const char* wyzwalaczOddzialu;
  // A document type of the kind, and one the kind does not import.
  int typ;
  int typObcy;
  const char* start;
  const char* znacznik;
};

const Rodzaj kFaktury = {"invoices",
                         kUsuwanieFaktur,
                         &TThSubiektImp::UsunFaktury,
                         "FAKHEAD",
                         "DATADOKUMENTU",
                         "NUMER_STR",
                         4,
                         "IMPEKSP_ODDZIALFAKTURY",
                         2,
                         11,
                         "Rozpoczynam usuwanie faktur skasowanych lub zmodyfikowanych ...",
                         "FH DEL "};
const Rodzaj kZamowienia = {"orders",
                            kUsuwanieZamowien,
                            &TThSubiektImp::UsunZamowienia,
                            "ZAMHEAD",
                            "DATAPRZYJECIA",
                            "NUMEREXX",
                            52,
                            "IMPEKSP_ODDZIALZAMOWIENIA",
                            16,
                            2,
                            "Rozpoczynam usuwanie zamówień skasowanych lub zmodyfikowanych ...",
                            "ZH DEL "};
const Rodzaj* const kRodzaje[] = {&kFaktury, &kZamowienia};

// A document of the stand-in: its id, issue date-time as Firebird reads it,
// month as the removal names it, warehouse.
struct Dok {
  std::string id, data, miesiac, magazyn;
};

class UsuwanieTest : public DocumentPhaseTest {
 protected:
  // The kind the helpers below work on; invoices unless a test says other.
  const Rodzaj* rodzaj_ = &kFaktury;

  // The settings of a run that removes the current kind: sales and
  // purchase, or orders alone.
  TOpcjeGImp UstawieniaRodzaju() const {
    if (rodzaj_ == &kFaktury) return Ustawienia();
    TOpcjeGImp o = Ustawienia(false, false);
    o.ImportZamowien = true;
    return o;
  }
  void Usun() { (watek.get()->*rodzaj_->usun)(); }
  const std::vector<int>& Typy() const { return watek.get()->*rodzaj_->opis.typy; }

  // A Solvo record of the current kind, linked to the Subiekt GT document
  // `idOut` unless that is empty (one entered by hand); returns its id.
  int Rekord(const std::string& idOut, const std::string& data, int oddzial = 1, int wersja = 1,
             const std::string& numer = "") {
    const std::string id = std::to_string(++ostatnieId_);
    const std::string nr = numer.empty() ? "T/" + id : numer;
    const bool faktura = rodzaj_ == &kFaktury;
    solvo->Execute({std::string("INSERT INTO ") + rodzaj_->tabela + " (ID, IDODDZIALU, " +
                    (faktura ? "IDTYPU, " : "") + rodzaj_->kolumnaNumeru + ", " +
                    rodzaj_->kolumnaDaty + ") VALUES (" + id + ", " + std::to_string(oddzial) +
                    ", " + (faktura ? "2, " : "") + Sql(nr) + ", '" + data + "')"});
    if (!idOut.empty())
      solvo->Execute(
          {"INSERT INTO IMPEKSP (IDIMPEKSP, IDLICZ, IDTABELI, IDOUT, IDSYSTEMOUT, "
           "WERSJAZRODLA, NUMERDOK) VALUES (GEN_ID(IDIMPEKSP_ID, 1), " +
           id + ", " + std::to_string(rodzaj_->idTabeli) + ", " + Sql(idOut) + ", 5, " +
           std::to_string(wersja) + ", " + Sql(nr) + ")"});
    return ostatnieId_;
  }
  bool Jest(int id) {
    return Liczba(std::string(rodzaj_->tabela) + " WHERE ID = " + std::to_string(id)) == "1";
  }

  // The first document of the stand-in that matches `reszta` (a condition,
  // optionally followed by ORDER BY).
  Dok Dokument(const std::string& reszta) {
    const std::string t = TekstZrodla(
        "SELECT CAST(dok_id AS text) || '|' || to_char(dok_datawyst, 'YYYY-MM-DD HH24:MI:SS') "
        "|| '|' || to_char(dok_datawyst, 'YYYY.MM') || '|' || COALESCE(CAST(dok_magid AS text), "
        "'') FROM dbo.dok__dokument WHERE " +
        reszta + " LIMIT 1");
    std::vector<std::string> p;
    std::size_t od = 0;
    for (std::size_t i = 0; i <= t.size(); ++i) {
      if (i == t.size() || t[i] == '|') {
        p.push_back(t.substr(od, i - od));
        od = i + 1;
      }
    }
    EXPECT_EQ(p.size(), 4u) << reszta;
    p.resize(4);
    return {p[0], p[1], p[2], p[3]};
  }
  // The middle of the month `wstecz` months before the current one, as a
  // date and as the removal names the month.
  std::string Miesiac(int wstecz, const char* format = "YYYY-MM-DD HH24:MI:SS") {
    return TekstZrodla("SELECT to_char(date_trunc('month', current_date) - interval '" +
                       std::to_string(wstecz) + " months' + interval '14 days 12 hours', '" +
                       format + "')");
  }
  std::string NazwaMiesiaca(int wstecz) { return Miesiac(wstecz, "YYYY.MM"); }

  // The period of the invoice types of this run, from the stand-in.
  std::string Okres(const char* funkcja, const char* format, const char* przesuniecie = "") {
    return TekstZrodla(std::string("SELECT to_char(") + funkcja + "(dok_datawyst)" + przesuniecie +
                       ", '" + format + "') FROM dbo.dok__dokument WHERE dok_typ IN (" +
                       Lista(Typy()) + ")");
  }
  // A day before the period's first document, and that document's moment.
  std::string PrzedOkresem() {
    return Okres("MIN", "YYYY-MM-DD HH24:MI:SS", " - interval '1 day'");
  }
  std::string PoczatekOkresu() { return Okres("MIN", "YYYY-MM-DD HH24:MI:SS"); }
  // The kind `r` with its own settings, ready to run.
  void PrzygotujRodzaj(const Rodzaj* r) {
    rodzaj_ = r;
    Przygotuj(UstawieniaRodzaju());
  }
  dt::DateTime DataZrodla(const char* funkcja) {
    odbc::Query q(&dmImport->DB_Subiekt);
    q.SetSqlText(std::string("SELECT ") + funkcja +
                 "(dok_datawyst) FROM dbo.dok__dokument WHERE dok_typ IN (" + Lista(Typy()) + ")");
    q.Open();
    const dt::DateTime d = q.Field(0).AsDateTime();
    q.Close();
    return d;
  }
  // The position of a month among the months of the period, from 1.
  int Pozycja(const std::string& nazwa) {
    return LiczbaZrodla("SELECT (EXTRACT(YEAR FROM to_date('" + nazwa +
                        "', 'YYYY.MM')) * 12 + EXTRACT(MONTH FROM to_date('" + nazwa +
                        "', 'YYYY.MM')) - EXTRACT(YEAR FROM MIN(dok_datawyst)) * 12 - "
                        "EXTRACT(MONTH FROM MIN(dok_datawyst)) + 1)::int FROM dbo.dok__dokument "
                        "WHERE dok_typ IN (" +
                        Lista(Typy()) + ")");
  }
  int LiczbaMiesiecy() { return Pozycja(Okres("MAX", "YYYY.MM")); }

  // The month lines of the detailed log.
  std::vector<std::string> LinieMiesiecy() const { return Szczegoly("Rekordów do analizy za "); }
  // The progress steps sent, by their positions.
  std::vector<std::int64_t> Kroki() const {
    std::vector<std::int64_t> kroki;
    for (const auto& m : kanal->Only(WM_POSTEP))
      if (m.wParam == 2) kroki.push_back(m.lParam);
    return kroki;
  }
  std::vector<std::int64_t> Starty() const {
    std::vector<std::int64_t> starty;
    for (const auto& m : kanal->Only(WM_POSTEP))
      if (m.wParam == 1) starty.push_back(m.lParam);
    return starty;
  }
  std::string Numer(int id) {
    return solvo->Scalar("SELECT NUMER_STR FROM FAKHEAD WHERE ID = " + std::to_string(id));
  }

  // A deletion of Solvo's that fails for the invoices and orders numbered
  // "NIE USUWAC" and the payments numbered so.
  void Blokada() {
    solvo->Execute({
        "CREATE EXCEPTION E_TEST_USUWANIE 'nie wolno usuwać'",
        "CREATE TRIGGER FAKHEAD_TEST_BLOKADA FOR FAKHEAD BEFORE DELETE AS BEGIN "
        "IF (OLD.NUMER_STR = 'NIE USUWAC') THEN EXCEPTION E_TEST_USUWANIE; END",
        "CREATE TRIGGER ZAMHEAD_TEST_BLOKADA FOR ZAMHEAD BEFORE DELETE AS BEGIN "
        "IF (OLD.NUMEREXX = 'NIE USUWAC') THEN EXCEPTION E_TEST_USUWANIE; END",
        "CREATE TRIGGER FAKWPLATY_TEST_BLOKADA FOR FAKWPLATY BEFORE DELETE AS BEGIN "
        "IF (OLD.NUMER_STR = 'NIE USUWAC') THEN EXCEPTION E_TEST_USUWANIE; END",
    });
  }

  // Holds the stand-in's advisory lock `klucz` while the removal runs on a
  // thread of its own, and once the removal waits for it in the middle of
  // a read, stops the run and lets the lock go; whether the removal ever
  // waited.
  bool PrzerwijCzekajace(int klucz) {
    odbc::Connection zamek;
    zamek.dataSource = subiekt->Dsn();
    zamek.params = {"USER NAME=subiekt", "PASSWORD=subiekt"};
    zamek.Open();
    odbc::Query q(&zamek);
    const auto wykonaj = [&q](const std::string& sql) {
      q.SetSqlText(sql);
      q.Open();
      const int wynik = q.Eof() ? 0 : q.Field(0).AsInteger();
      q.Close();
      return wynik;
    };
    const std::string k = std::to_string(klucz);
    wykonaj("SELECT COUNT(*) FROM (SELECT pg_advisory_lock(" + k + ")) z");
    auto usuwanie = std::async(std::launch::async, [this] { Usun(); });
    const bool czeka = Czekaj([&wykonaj] {
      return wykonaj(
                 "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT "
                 "granted") > 0;
    });
    watek->Terminate();
    wykonaj("SELECT COUNT(*) FROM (SELECT pg_advisory_unlock(" + k + ")) z");
    usuwanie.get();
    return czeka;
  }

  // Waits until `warunek` holds, a minute at most; whether it held. The
  // removal runs meanwhile on a thread of its own.
  static bool Czekaj(const std::function<bool()>& warunek) {
    for (int i = 0; i < 1200; ++i) {
      if (warunek()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return warunek();
  }

  int ostatnieId_ = 800000;
};

TEST_F(UsuwanieTest, MonthByMonthRemovesWhatTheSourceNoLongerHasInTheSameForm) {
  for (const Rodzaj* r : kRodzaje) {
    SCOPED_TRACE(r->nazwa);
    rodzaj_ = r;
    TOpcjeGImp o = UstawieniaRodzaju();
    o.MagazynDef = kBezMag3;
    Przygotuj(o);
    const std::string typy = Lista(Typy());
    const std::string typ = std::to_string(r->typ);
    const Dok pierwszy = Dokument("dok_typ IN (" + typy + ") ORDER BY dok_datawyst, dok_id");
    const Dok obecny = Dokument("dok_typ = " + typ + " AND dok_magid = 1 AND dok_id <> " +
                                pierwszy.id + " ORDER BY dok_id");
    const Dok inny = Dokument("dok_typ = " + typ + " AND dok_magid = 1 AND dok_id <> " +
                              pierwszy.id + " AND to_char(dok_datawyst, 'YYYY.MM') <> '" +
                              obecny.miesiac + "' ORDER BY dok_id");
    const Dok zMag3 = Dokument("dok_typ IN (" + typy + ") AND dok_magid = 3 ORDER BY dok_id");
    const Dok obcy = Dokument("dok_typ = " + std::to_string(r->typObcy) + " AND dok_datawyst >= '" +
                              pierwszy.data + "' ORDER BY dok_id");

    // Kept: still in the source in the same month and a selected warehouse;
    // of another branch or source version; entered by hand.
    const int zostaje = Rekord(obecny.id, obecny.data);
    const int innyOddzial = Rekord("999002", obecny.data, 2);
    const int innaWersja = Rekord("999003", obecny.data, 1, 2);
    const int reczna = Rekord("", obecny.data);
    const int przedInnegoOddzialu = Rekord("999006", PrzedOkresem(), 2);
    // At the very first date and time: not outside the period.
    const int naGranicy = Rekord(pierwszy.id, pierwszy.data);
    // Removed month by month: gone from the source, moved to another month,
    // to a warehouse not selected, to a type not imported; and outside the
    // period, before its first and after its last document.
    const int usunieta = Rekord("999001", obecny.data);
    const int przeniesiona = Rekord(inny.id, obecny.data);
    const int wMag3 = Rekord(zMag3.id, zMag3.data);
    const int obcegoTypu = Rekord(obcy.id, obcy.data);
    const int przed = Rekord("999004", PrzedOkresem());
    const int po =
        Rekord("999005", Okres("MAX", "YYYY-MM-DD HH24:MI:SS", " + interval '1 second'"));
    const int miesiecy = LiczbaMiesiecy();

    Usun();
    ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
    // The first document itself lies in a warehouse not selected, or not.
    const bool granicaZostaje = pierwszy.magazyn != "3";
    EXPECT_THAT(Linie(), ElementsAre(r->start,
                                     "  Okres od: " + Okres("MIN", "YYYY.MM") +
                                         " do: " + Okres("MAX", "YYYY.MM") + " ...",
                                     "  Usunięto: " + std::to_string(granicaZostaje ? 6 : 7)));
    for (int id : {zostaje, innyOddzial, innaWersja, reczna, przedInnegoOddzialu})
      EXPECT_TRUE(Jest(id)) << id;
    EXPECT_EQ(Jest(naGranicy), granicaZostaje);
    for (int id : {usunieta, przeniesiona, wMag3, obcegoTypu, przed, po})
      EXPECT_FALSE(Jest(id)) << id;
    // Their links went with them; the others' stayed.
    EXPECT_EQ(
        Liczba("IMPEKSP WHERE IDTABELI = " + std::to_string(r->idTabeli) + " AND IDLICZ > 800000"),
        std::to_string(Jest(naGranicy) ? 5 : 4));

    // The outside step: its count to the log file, its records by id and
    // number.
    const std::string poza = "Rekordów w Solvo poza przedziałem (" +
                             formats::DateToStr(DataZrodla("MIN")) + ", " +
                             formats::DateToStr(DataZrodla("MAX")) + ") do usunięcia: 2";
    EXPECT_THAT(watek->BuforLogu, Contains(poza));
    for (int id : {przed, po})
      EXPECT_THAT(watek->BuforLogu,
                  Contains(r->znacznik + std::to_string(id) + "/T/" + std::to_string(id)));
    // The months: every one read, each deletion under its month.
    const auto miesiace = LinieMiesiecy();
    ASSERT_EQ(static_cast<int>(miesiace.size()), miesiecy);
    EXPECT_EQ(miesiace.front(),
              "Rekordów do analizy za " + Okres("MIN", "YYYY.MM") + ": " +
                  std::to_string(LiczbaZrodla(
                      "SELECT COUNT(*) FROM dbo.dok__dokument WHERE dok_typ IN (" + typy +
                      ") AND dok_magid IN (1, 2, 4, 5) AND "
                      "to_char(dok_datawyst, 'YYYY.MM') = '" +
                      Okres("MIN", "YYYY.MM") + "'")));
    for (const auto& [id, miesiac] : {std::pair{usunieta, obecny.miesiac},
                                      {przeniesiona, obecny.miesiac},
                                      {wMag3, zMag3.miesiac},
                                      {obcegoTypu, obcy.miesiac}})
      EXPECT_THAT(watek->BuforLogu, Contains(r->znacznik + miesiac + "/" + std::to_string(id) +
                                             "/T/" + std::to_string(id)));
    EXPECT_EQ(Szczegoly(r->znacznik).size(), granicaZostaje ? 6u : 7u);
    // Progress: the outside step's records, then the months.
    EXPECT_EQ(Starty(), (std::vector<std::int64_t>{2, miesiecy}));
    std::vector<std::int64_t> kroki = {1, 2};
    for (int i = 1; i <= miesiecy; ++i) kroki.push_back(i);
    EXPECT_EQ(Kroki(), kroki);
    // One Solvo query served every month.
    EXPECT_EQ(dmImport->IBQ.SqlText(), SzablonMiesiaca(r->opis));
    EXPECT_FALSE(dmzq->Transaction.Active());
    EXPECT_FALSE(dmImport->T.Active());
  }
}

// The removal's queries name the branch without a table while joining
// IMPEKSP, which has a branch column too: dialect 1 takes the record's
// table's, and the links of an invoice or an order carry its branch anyway.
TEST_F(UsuwanieTest, TheBareBranchOfTheSolvoQueriesIsTheInvoicesOwn) {
  for (const Rodzaj* r : kRodzaje) {
    SCOPED_TRACE(r->nazwa);
    rodzaj_ = r;
    const std::string tabela = r->tabela;
    const std::string link =
        "SELECT IDODDZIALU FROM IMPEKSP WHERE IDTABELI = " + std::to_string(r->idTabeli) +
        " AND IDLICZ = ";
    const int a = Rekord("11", "2024-03-05 10:00:00", 1);
    const int b = Rekord("12", "2024-03-05 10:00:00", 2);
    // The link was written with the record's branch and follows it.
    EXPECT_EQ(solvo->Scalar(link + std::to_string(b)), "2");
    solvo->Execute({"UPDATE " + tabela + " SET IDODDZIALU = 3 WHERE ID = " + std::to_string(b)});
    EXPECT_EQ(solvo->Scalar(link + std::to_string(b)), "3");
    solvo->Execute({"UPDATE " + tabela + " SET IDODDZIALU = 2 WHERE ID = " + std::to_string(b)});
    // Were they ever to differ, the query as written still reads the
    // record's.
    solvo->Execute({std::string("ALTER TRIGGER ") + r->wyzwalaczOddzialu + " INACTIVE",
                    "UPDATE IMPEKSP SET IDODDZIALU = 2 WHERE IDLICZ = " + std::to_string(a),
                    "UPDATE IMPEKSP SET IDODDZIALU = 1 WHERE IDLICZ = " + std::to_string(b)});
    fb::Query& q = dmImport->IBQ;
    const struct {
      std::string sql;
      bool miesiac, poza;
    } zapytania[] = {
        {r->opis.szablon, false, false},
        {SzablonMiesiaca(r->opis), true, false},
        {ZapytaniePoza(r->opis), false, true},
    };
    for (const auto& z : zapytania) {
      for (int oddzial : {1, 2}) {
        StartujTransakcje(dmImport->T);
        q.SetSqlText(z.sql);
        q.ParamByName("IDODDZIALU").SetInteger(oddzial);
        q.ParamByName("WERSJAZRODLA").SetInteger(1);
        q.ParamByName("IDSYSTEMOUT").SetInteger(5);
        if (z.miesiac) {
          q.ParamByName("YEAR").SetInteger(2024);
          q.ParamByName("MONTH").SetInteger(3);
        }
        if (z.poza) {
          q.ParamByName("DATAOD").SetDateTime(dt::EncodeDate(2025, 1, 1));
          q.ParamByName("DATADO").SetDateTime(dt::EncodeDate(2025, 12, 31));
        }
        q.Open();
        ASSERT_EQ(q.FetchAll(), 1) << z.sql;
        EXPECT_EQ(q.Field(0).AsInteger(), oddzial == 1 ? a : b);
        EXPECT_EQ(q.Field(1).AsString(), oddzial == 1 ? "11" : "12");
        q.Close();
        ZatwierdzTransakcje(dmImport->T);
      }
    }
  }
}

TEST_F(UsuwanieTest, WithoutDocumentsOfTheImportedTypesEveryImportedInvoiceGoes) {
  const TOpcjeGImp o = Ustawienia(false, true);  // purchase: types 1, 5, 3
  PoNaglowkach(o);
  watek->ImportujFakDetail(-1);
  watek->ImportujFakWplaty(-1);
  ASSERT_FALSE(watek->Przerwany());
  const int faktur = std::stoi(Liczba("FAKHEAD"));
  ASSERT_GT(faktur, 0);
  ASSERT_NE(Liczba("FAKDETAIL"), "0");
  ASSERT_NE(Liczba("FAKWPLATY"), "0");
  const std::string data = Miesiac(3);
  const int innyOddzial = Rekord("999002", data, 2);
  const int innaWersja = Rekord("999003", data, 1, 2);
  const int reczna = Rekord("", data);
  subiekt->Execute("UPDATE dbo.dok__dokument SET dok_typ = 15 WHERE dok_typ IN (1, 3, 5)");

  Przygotuj(o);
  watek->UsunFaktury();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  EXPECT_THAT(Linie(), ElementsAre(kStart, "  Usuwanie wszystkich faktur...",
                                   "  Usunięto: " + std::to_string(faktur)));
  for (int id : {innyOddzial, innaWersja, reczna}) EXPECT_TRUE(Jest(id)) << id;
  EXPECT_EQ(Liczba("FAKHEAD"), "3");
  // Lines and payments went with their invoices, and every link with them.
  EXPECT_EQ(Liczba("FAKDETAIL"), "0");
  EXPECT_EQ(Liczba("FAKWPLATY"), "0");
  EXPECT_EQ(Liczba("IMPEKSP WHERE IDTABELI IN (3, 4, 5)"), "2");
  // Progress by record; each record under the month 0.00.
  EXPECT_EQ(Starty(), (std::vector<std::int64_t>{faktur}));
  const auto kroki = Kroki();
  ASSERT_EQ(static_cast<int>(kroki.size()), faktur);
  EXPECT_EQ(kroki.back(), faktur);
  EXPECT_EQ(static_cast<int>(Szczegoly("FH DEL 0.00/").size()), faktur);
  EXPECT_TRUE(LinieMiesiecy().empty());
}

TEST_F(UsuwanieTest, WithoutOrdersEveryImportedOrderGoes) {
  rodzaj_ = &kZamowienia;
  solvo->Execute(
      {"INSERT INTO KONFIMPORT (IDKONFIMPORT, IDODDZIALU, WERSJAZRODLA) VALUES (5, 1, 1)"});
  TOpcjeGImp o = Ustawienia(true, false);
  o.ImportZamowien = true;
  PoNaglowkach(o);
  watek->ImportujZamHead();
  watek->ImportujZamDetail();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  const int zamowien = std::stoi(Liczba("ZAMHEAD"));
  ASSERT_GT(zamowien, 0);
  ASSERT_NE(Liczba("ZAMDETAIL"), "0");
  const std::string faktur = Liczba("FAKHEAD");
  const std::string data = Miesiac(3);
  const int innyOddzial = Rekord("999002", data, 2);
  const int innaWersja = Rekord("999003", data, 1, 2);
  const int reczna = Rekord("", data);
  subiekt->Execute("UPDATE dbo.dok__dokument SET dok_typ = 15 WHERE dok_typ = 16");

  Przygotuj(o);
  watek->UsunZamowienia();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  EXPECT_THAT(Linie(), ElementsAre(kStartZamowien, "  Usuwanie wszystkich zamówień...",
                                   "  Usunięto: " + std::to_string(zamowien)));
  for (int id : {innyOddzial, innaWersja, reczna}) EXPECT_TRUE(Jest(id)) << id;
  EXPECT_EQ(Liczba("ZAMHEAD"), "3");
  // The lines went with their orders, the links with them; the invoices
  // stayed.
  EXPECT_EQ(Liczba("ZAMDETAIL"), "0");
  EXPECT_EQ(Liczba("IMPEKSP WHERE IDTABELI = 52"), "2");
  EXPECT_EQ(Liczba("FAKHEAD"), faktur);
  // Progress by record; each record under the month 0.00.
  EXPECT_EQ(Starty(), (std::vector<std::int64_t>{zamowien}));
  const auto kroki = Kroki();
  ASSERT_EQ(static_cast<int>(kroki.size()), zamowien);
  EXPECT_EQ(kroki.back(), zamowien);
  EXPECT_EQ(static_cast<int>(Szczegoly("ZH DEL 0.00/").size()), zamowien);
  EXPECT_TRUE(LinieMiesiecy().empty());
}

// An error reading Subiekt GT stops the removal before Solvo is touched.
TEST_F(UsuwanieTest, AnErrorReadingTheSourceStopsBeforeAnyRemoval) {
  const struct {
    const char* tabela;
    const Rodzaj* rodzaj;
    std::function<void(TThSubiektImp&)> usun;
    std::string start;
    const char* blad;
  } przypadki[] = {
      {"dok__dokument", &kFaktury, [](TThSubiektImp& w) { w.UsunFaktury(); }, kStart,
       "Wyjątek\\(0\\): -?[0-9]+ - [\\s\\S]*dok__dokument[\\s\\S]*"},
      {"dok__dokument", &kZamowienia, [](TThSubiektImp& w) { w.UsunZamowienia(); }, kStartZamowien,
       "Wyjątek\\(0\\): -?[0-9]+ - [\\s\\S]*dok__dokument[\\s\\S]*"},
      {"nz_finansesplata", &kFaktury, [](TThSubiektImp& w) { w.UsunWplaty(); }, kStartWplat,
       "Wyjątek\\(1\\): OdbcError - [\\s\\S]*nz_finansesplata[\\s\\S]*"},
  };
  int nr = 0;
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.start);
    rodzaj_ = p.rodzaj;
    const int usunieta = Rekord("99900" + std::to_string(++nr), Miesiac(2));
    subiekt->Execute(std::string("ALTER TABLE dbo.") + p.tabela + " RENAME TO zmieniona");
    Przygotuj(UstawieniaRodzaju());
    p.usun(*watek);
    EXPECT_TRUE(watek->Przerwany());
    EXPECT_THAT(Linie(), ElementsAre(p.start));
    const auto bledy = kanal->Texts(WM_BLAD);
    ASSERT_EQ(bledy.size(), 1u);
    EXPECT_TRUE(std::regex_match(bledy[0], std::regex(p.blad))) << bledy[0];
    EXPECT_TRUE(Jest(usunieta));
    subiekt->Execute(std::string("ALTER TABLE dbo.zmieniona RENAME TO ") + p.tabela);
  }
}

// An error reading a month's ids ends the driver before that month deletes
// anything; the outside step before it stays done.
TEST_F(UsuwanieTest, AnErrorReadingAMonthEndsTheDriverBeforeItDeletes) {
  subiekt->Execute("ALTER FUNCTION dbo.month(timestamp) RENAME TO month_zepsuta;");
  for (const Rodzaj* r : kRodzaje) {
    SCOPED_TRACE(r->nazwa);
    PrzygotujRodzaj(r);
    const int przed = Rekord("999001", PrzedOkresem());
    const int wPierwszym = Rekord("999002", PoczatekOkresu());
    Usun();
    EXPECT_TRUE(watek->Przerwany());
    const auto bledy = kanal->Texts(WM_BLAD);
    ASSERT_EQ(bledy.size(), 1u);
    EXPECT_TRUE(std::regex_match(bledy[0], std::regex("Wyjątek\\(1\\) " + Okres("MIN", "YYYY.MM") +
                                                      " : -?[0-9]+ - [\\s\\S]*month[\\s\\S]*")))
        << bledy[0];
    EXPECT_EQ(Linie().size(), 2u);  // the start and the period, no count
    EXPECT_TRUE(LinieMiesiecy().empty());
    EXPECT_FALSE(Jest(przed));
    EXPECT_TRUE(Jest(wPierwszym));
    EXPECT_FALSE(dmzq->Transaction.Active());
    EXPECT_FALSE(dmImport->T.Active());
  }
}

// After an error the driver leaves: the unit that failed is rolled back,
// earlier months stay removed, no later month runs.
TEST_F(UsuwanieTest, AnErrorOutsideThePeriodOrInAMonthEndsTheDriver) {
  Blokada();
  for (const Rodzaj* r : kRodzaje) {
    SCOPED_TRACE(r->nazwa);
    PrzygotujRodzaj(r);
    const std::string m2 = NazwaMiesiaca(6);
    const struct {
      const char* nazwa;
      std::string dataBlokady;
      std::string blad;
      int miesiecyCzytanych;
      bool pierwszyUsuniety;
    } przypadki[] = {
        {"outside", PrzedOkresem(),
         std::string(r->opis.bladPoza) + "[\\s\\S]*nie wolno usuwać[\\s\\S]*", 0, false},
        {"month", Miesiac(6),
         r->opis.bladMiesiaca + m2 + ": -?[0-9]+ - [\\s\\S]*nie wolno usuwać[\\s\\S]*", Pozycja(m2),
         true},
    };
    const std::string tabela = r->tabela;
    for (const auto& p : przypadki) {
      SCOPED_TRACE(p.nazwa);
      solvo->Execute({"UPDATE " + tabela + " SET " + r->kolumnaNumeru + " = 'poprzednia'",
                      "DELETE FROM IMPEKSP", "DELETE FROM " + tabela});
      const int wPierwszym = Rekord("999001", Miesiac(10));
      const int blokowana = Rekord("999002", p.dataBlokady, 1, 1, "NIE USUWAC");
      const int obokBlokowanej = Rekord("999003", Miesiac(6));
      const int pozniej = Rekord("999004", Miesiac(2));
      Przygotuj(UstawieniaRodzaju());
      Usun();
      EXPECT_TRUE(watek->Przerwany());
      const auto bledy = kanal->Texts(WM_BLAD);
      ASSERT_EQ(bledy.size(), 1u);
      EXPECT_TRUE(std::regex_match(bledy[0], std::regex(p.blad))) << bledy[0];
      EXPECT_EQ(Linie().size(), 2u);  // the start and the period, no count
      const auto miesiace = LinieMiesiecy();
      EXPECT_EQ(static_cast<int>(miesiace.size()), p.miesiecyCzytanych);
      if (!miesiace.empty()) {
        EXPECT_THAT(miesiace.back(), StartsWith("Rekordów do analizy za " + m2));
      }
      EXPECT_EQ(Jest(wPierwszym), !p.pierwszyUsuniety);
      EXPECT_TRUE(Jest(blokowana));
      EXPECT_TRUE(Jest(obokBlokowanej));
      EXPECT_TRUE(Jest(pozniej));
      EXPECT_FALSE(dmzq->Transaction.Active());
      EXPECT_FALSE(dmImport->T.Active());
    }
  }
}

// A TERMINATE that comes while the period of the documents is read ends the
// driver there: no period line, no outside step, nothing deleted.
TEST_F(UsuwanieTest, TerminateWhileThePeriodIsReadEndsTheDriver) {
  // Every read of the stand-in's documents waits while the test holds a
  // lock.
  subiekt->Execute(
      "ALTER TABLE dbo.dok__dokument RENAME TO dok__dokument_dane;\n"
      "CREATE FUNCTION dbo.czekaj() RETURNS boolean LANGUAGE plpgsql VOLATILE AS $$ BEGIN "
      "PERFORM pg_advisory_lock_shared(1718); PERFORM pg_advisory_unlock_shared(1718); "
      "RETURN true; END $$;\n"
      "CREATE VIEW dbo.dok__dokument AS SELECT * FROM dbo.dok__dokument_dane WHERE dbo.czekaj();\n"
      "GRANT SELECT ON dbo.dok__dokument TO subiekt;");
  for (const Rodzaj* r : kRodzaje) {
    SCOPED_TRACE(r->nazwa);
    PrzygotujRodzaj(r);
    const int przed = Rekord("999001", "2000-01-01 10:00:00");
    const int usunieta = Rekord("999002", Miesiac(2));
    ASSERT_TRUE(PrzerwijCzekajace(1718)) << "the period's read never waited";

    EXPECT_TRUE(kanal->Texts(WM_BLAD).empty());
    EXPECT_THAT(Linie(), ElementsAre(r->start));
    EXPECT_TRUE(kanal->Only(WM_POSTEP).empty());
    EXPECT_TRUE(Jest(przed));
    EXPECT_TRUE(Jest(usunieta));
    EXPECT_FALSE(dmzq->Transaction.Active());
    EXPECT_FALSE(dmImport->T.Active());
  }
}

// A TERMINATE that comes while a month's ids are read: that month deletes
// nothing and no later month runs; the outside step before it stays done.
TEST_F(UsuwanieTest, TerminateWhileAMonthIsReadDeletesNothingMore) {
  // The stand-in's MONTH() waits while the test holds a lock, so that the
  // first month's read is surely under way when the stop comes.
  subiekt->Execute(
      "DROP INDEX dbo.ix_dok__dokument_rok_miesiac;\n"
      "CREATE OR REPLACE FUNCTION dbo.month(timestamp) RETURNS integer LANGUAGE plpgsql "
      "IMMUTABLE STRICT AS $$ BEGIN PERFORM pg_advisory_lock_shared(1717); "
      "PERFORM pg_advisory_unlock_shared(1717); "
      "RETURN CAST(EXTRACT(MONTH FROM $1) AS integer); END $$;");
  for (const Rodzaj* r : kRodzaje) {
    SCOPED_TRACE(r->nazwa);
    PrzygotujRodzaj(r);
    const int przed = Rekord("999001", PrzedOkresem());
    const int wPierwszym = Rekord("999002", PoczatekOkresu());
    const int pozniej = Rekord("999003", Miesiac(2));
    ASSERT_TRUE(PrzerwijCzekajace(1717)) << "the first month's read never waited";

    EXPECT_TRUE(kanal->Texts(WM_BLAD).empty());
    EXPECT_EQ(Linie().size(), 2u);  // no count after a stop
    EXPECT_EQ(LinieMiesiecy().size(), 1u);
    EXPECT_FALSE(Jest(przed));
    EXPECT_TRUE(Jest(wPierwszym));
    EXPECT_TRUE(Jest(pozniej));
    EXPECT_FALSE(dmzq->Transaction.Active());
    EXPECT_FALSE(dmImport->T.Active());
  }
}

// A TERMINATE that comes while a month is being deleted takes that month's
// deletions back; earlier months stay removed, later ones are not read.
TEST_F(UsuwanieTest, TerminateDuringAMonthsDeletionsTakesThatMonthBack) {
  for (const Rodzaj* r : kRodzaje) {
    SCOPED_TRACE(r->nazwa);
    PrzygotujRodzaj(r);
    const int wcze = Rekord("999001", Miesiac(10));
    const int obok = Rekord("999002", Miesiac(6));
    const int zajeta = Rekord("999003", Miesiac(6));
    const int pozniej = Rekord("999004", Miesiac(2));
    const int m2 = Pozycja(NazwaMiesiaca(6));
    // The deletion of one record of the month waits for the test's lock.
    fb::Transaction blokada(&solvo->Admin(), fb::EndAction::Rollback);
    fb::Query zajmij(&solvo->Admin(), &blokada);
    zajmij.SetSqlText(std::string("UPDATE ") + r->tabela + " SET " + r->kolumnaNumeru +
                      " = 'zajęta' WHERE ID = " + std::to_string(zajeta));
    zajmij.ExecSQL();

    auto usuwanie = std::async(std::launch::async, [this] { Usun(); });
    // Once the month before it is done, the host says stop; only then the
    // lock goes, so that the month cannot have finished before the stop.
    const bool doszedl = Czekaj([this, m2] {
      const auto kroki = Kroki();
      return !kroki.empty() && kroki.back() >= m2 - 1;
    });
    watek->Terminate();
    blokada.Rollback();
    usuwanie.get();
    ASSERT_TRUE(doszedl);

    EXPECT_TRUE(kanal->Texts(WM_BLAD).empty());
    EXPECT_EQ(Linie().size(), 2u);
    EXPECT_EQ(static_cast<int>(LinieMiesiecy().size()), m2);
    EXPECT_FALSE(Jest(wcze));
    EXPECT_TRUE(Jest(obok));
    EXPECT_TRUE(Jest(zajeta));
    EXPECT_TRUE(Jest(pozniej));
    EXPECT_EQ(Kroki().back(), m2);
    EXPECT_FALSE(dmzq->Transaction.Active());
  }
}

class UsuwanieWplatTest : public UsuwanieTest {
 protected:
  // A Solvo payment of the invoice `idHead`, linked as settlement `idOut`
  // unless that is empty.
  int Wplata(int idHead, const std::string& idOut, const std::string& data, int wersja = 1,
             int oddzial = 1) {
    const std::string id = std::to_string(++ostatnieId_);
    solvo->Execute({"INSERT INTO FAKWPLATY (ID, IDHEAD, IDODDZIALU, DATAWPLATY, KWOTA) VALUES (" +
                    id + ", " + std::to_string(idHead) + ", " + std::to_string(oddzial) + ", '" +
                    data + "', 10)"});
    if (!idOut.empty())
      solvo->Execute(
          {"INSERT INTO IMPEKSP (IDIMPEKSP, IDLICZ, IDTABELI, IDOUT, IDSYSTEMOUT, "
           "WERSJAZRODLA) VALUES (GEN_ID(IDIMPEKSP_ID, 1), " +
           id + ", 5, " + Sql(idOut) + ", 5, " + std::to_string(wersja) + ")"});
    return ostatnieId_;
  }
  bool JestWplata(const std::string& id) { return Liczba("FAKWPLATY WHERE ID = " + id) == "1"; }
  // A settlement Solvo received on side `strona`, of an invoice with a paid
  // amount, none of whose payments lies on the invoice `pomin`:
  // {IDOUT, payment id, invoice id}.
  std::vector<std::string> Rozliczenie(int strona, const std::string& pomin = "0") {
    const std::string t = solvo->Scalar(
        "SELECT FIRST 1 I.IDOUT || '|' || W.ID || '|' || W.IDHEAD FROM IMPEKSP I "
        "JOIN FAKWPLATY W ON W.ID = I.IDLICZ JOIN FAKHEAD F ON F.ID = W.IDHEAD "
        "WHERE I.IDTABELI = 5 AND W.IDTABELIOUT = " +
        std::to_string(strona) +
        " AND F.WPLATA IS NOT NULL AND W.KWOTA <> 0 AND NOT EXISTS (SELECT 1 FROM IMPEKSP I2 "
        "JOIN FAKWPLATY W2 ON W2.ID = I2.IDLICZ WHERE I2.IDTABELI = 5 AND I2.IDOUT = I.IDOUT "
        "AND W2.IDHEAD = " +
        pomin + ") ORDER BY W.ID");
    std::vector<std::string> p;
    std::size_t od = 0;
    for (std::size_t i = 0; i <= t.size(); ++i) {
      if (i == t.size() || t[i] == '|') {
        p.push_back(t.substr(od, i - od));
        od = i + 1;
      }
    }
    return p;
  }
  // The start of the analysis window, or the day before it.
  std::string Okno(bool dzienWczesniej = false) {
    return TekstZrodla(
        std::string("SELECT to_char(date_trunc('month', current_date) - interval '12 months'") +
        (dzienWczesniej ? " - interval '1 day'" : "") + ", 'YYYY-MM-DD HH24:MI:SS')");
  }
  std::string Wplacono(const std::string& idFaktury) {
    return solvo->Scalar("SELECT CAST(WPLATA AS NUMERIC(18, 2)) FROM FAKHEAD WHERE ID = " +
                         idFaktury);
  }
  // The paid amount of the invoice's document as Subiekt GT has it now, as
  // the invoice headers compute it.
  std::string WplaconoWZrodle(const std::string& idFaktury) {
    const std::string dokId =
        solvo->Scalar("SELECT IDOUT FROM IMPEKSP WHERE IDTABELI = 4 AND IDLICZ = " + idFaktury);
    return TekstZrodla(
        "SELECT CAST((ABS(d.dok_wartbrutto) - COALESCE((SELECT SUM(COALESCE(f.nzf_wartosc, 0)) "
        "FROM dbo.nz__finanse f WHERE f.nzf_iddokumentauto = d.dok_id AND f.nzf_typ IN (39, 40)), "
        "0)) * CASE WHEN d.dok_wartnetto * CASE WHEN d.dok_typ = 14 THEN -1 ELSE 1 END < 0 THEN -1 "
        "ELSE 1 END AS NUMERIC(18, 2)) FROM dbo.dok__dokument d WHERE d.dok_id = " +
        dokId);
  }
  // Deletes settlements at the source as a user deletes them: what they
  // settled is owed again.
  void UsunRozliczenia(const std::string& ids) {
    subiekt->Execute(
        "UPDATE dbo.nz__finanse f SET nzf_wartosc = f.nzf_wartosc + g.suma FROM (SELECT "
        "nzs_iddlugu, SUM(nzs_wartoscwaluta) AS suma FROM dbo.nz_finansesplata WHERE nzs_id IN (" +
        ids +
        ") GROUP BY nzs_iddlugu) g WHERE f.nzf_id = g.nzs_iddlugu;\n"
        "DELETE FROM dbo.nz_finansesplata WHERE nzs_id IN (" +
        ids + ");");
  }
};

TEST_F(UsuwanieWplatTest, PaymentsWhoseSettlementIsGoneAreRemovedFromTheirInvoice) {
  PoNaglowkach(Ustawienia());
  watek->ImportujFakWplaty(-1);
  ASSERT_FALSE(watek->Przerwany());
  const auto zwykle = Rozliczenie(1);
  ASSERT_EQ(zwykle.size(), 3u);
  const auto wzajemne = Rozliczenie(2, zwykle[2]);
  ASSERT_EQ(wzajemne.size(), 3u);
  const std::string wplaconoPrzed = Wplacono(zwykle[2]);
  const std::string oczekiwana = solvo->Scalar(
      "SELECT CAST(F.WPLATA - W.KWOTA AS NUMERIC(18, 2)) FROM FAKHEAD F "
      "JOIN FAKWPLATY W ON W.IDHEAD = F.ID WHERE W.ID = " +
      zwykle[1]);
  // Deleted at the source, as a user deletes them: their amounts are owed
  // again.
  UsunRozliczenia(zwykle[0] + ", " + wzajemne[0]);
  // What the rule leaves alone: another source version, before the window,
  // entered by hand.
  const int faktura = std::stoi(zwykle[2]);
  const int innaWersja = Wplata(faktura, "999999", Miesiac(1), 2);
  const int przedOknem = Wplata(faktura, "999998", Okno(true));
  const int reczna = Wplata(faktura, "", Miesiac(1));
  // Payments know no branch: one of another branch goes like the others.
  const int innyOddzial = Wplata(std::stoi(wzajemne[2]), "999996", Miesiac(1), 1, 2);
  const int wSolvo = std::stoi(Liczba(
      "FAKWPLATY W JOIN IMPEKSP I ON I.IDLICZ = W.ID AND I.IDTABELI = 5 AND I.IDSYSTEMOUT = 5 "
      "AND I.WERSJAZRODLA = 1 WHERE W.DATAWPLATY >= '" +
      Okno() + "'"));
  const int wZrodle = LiczbaZrodla(
      "SELECT COUNT(*) FROM dbo.nz_finansesplata WHERE nzs_data >= date_trunc('month', "
      "current_date) - interval '12 months'");
  const int pary = std::stoi(Liczba("IMPEKSP WHERE IDTABELI = 5 AND IDOUT = " + Sql(wzajemne[0])));
  ASSERT_EQ(pary, 2);

  // The next run: its invoice headers and payments, then the removal.
  PoNaglowkach(Ustawienia());
  watek->ImportujFakWplaty(-1);
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  kanal->Clear();
  watek->BuforLogu.clear();
  watek->UsunWplaty();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  EXPECT_THAT(Linie(), ElementsAre(kStartWplat, "  Usunięto: 4"));
  EXPECT_THAT(watek->BuforLogu, Contains("  Rekordów do analizy FK: " + std::to_string(wZrodle)));
  EXPECT_THAT(watek->BuforLogu, Contains("  Rekordów do analizy Solvo: " + std::to_string(wSolvo)));
  EXPECT_THAT(watek->BuforLogu, Contains("AKCJA IDSOLVO IDZEWNETRZNE"));
  EXPECT_THAT(watek->BuforLogu, Contains("FW DEL: \"" + zwykle[1] + "\" \"" + zwykle[0] + "\""));
  EXPECT_EQ(Szczegoly("FW DEL: ").size(), 4u);
  EXPECT_FALSE(JestWplata(zwykle[1]));
  EXPECT_FALSE(JestWplata(std::to_string(innyOddzial)));
  EXPECT_EQ(Liczba("IMPEKSP WHERE IDTABELI = 5 AND IDOUT IN (" + Sql(zwykle[0]) + ", " +
                   Sql(wzajemne[0]) + ")"),
            "0");
  for (int id : {innaWersja, przedOknem, reczna}) EXPECT_TRUE(JestWplata(std::to_string(id)));
  // The invoice's paid amount without the payment: the figure the run's
  // invoice headers gave, taken off no second time.
  EXPECT_NE(wplaconoPrzed, oczekiwana);
  EXPECT_EQ(Wplacono(zwykle[2]), oczekiwana);
  EXPECT_EQ(Wplacono(zwykle[2]), WplaconoWZrodle(zwykle[2]));
  // Progress over every Solvo row, deleted or not.
  EXPECT_EQ(Starty(), (std::vector<std::int64_t>{wSolvo}));
  EXPECT_EQ(static_cast<int>(Kroki().size()), wSolvo);
  EXPECT_EQ(dmImport->IBQ.SqlText(), kWplatySolvo);
  EXPECT_FALSE(dmzq->Transaction.Active());
}

// An invoice issued before the analysis window is not read again by the
// next run's invoice headers; when its only payment of the window is
// deleted at the source, the removal takes the payment off its paid amount,
// which then is the source's again.
TEST_F(UsuwanieWplatTest, AnOlderInvoiceTheRunDoesNotReadLosesTheRemovedPayment) {
  // A first run over 18 months brings invoices older than the window of
  // the next one.
  PoNaglowkach(Ustawienia(true, true, 18));
  watek->ImportujFakWplaty(-1);
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  const std::string t = solvo->Scalar(
      "SELECT FIRST 1 I.IDOUT || '|' || W.ID || '|' || W.IDHEAD FROM FAKHEAD F "
      "JOIN FAKWPLATY W ON W.IDHEAD = F.ID JOIN IMPEKSP I ON I.IDLICZ = W.ID AND I.IDTABELI = 5 "
      "WHERE F.DATADOKUMENTU < '" +
      Okno() + "' AND W.DATAWPLATY >= '" + Okno() +
      "' AND W.KWOTA <> 0 AND F.WPLATA IS NOT NULL AND (SELECT COUNT(*) FROM FAKWPLATY W2 "
      "WHERE W2.IDHEAD = F.ID AND W2.DATAWPLATY >= '" +
      Okno() + "') = 1 ORDER BY W.ID");
  const auto bar = t.find('|'), bar2 = t.rfind('|');
  ASSERT_NE(bar, bar2) << "no older invoice with one payment in the window";
  const std::string rozliczenie = t.substr(0, bar);
  const std::string wplata = t.substr(bar + 1, bar2 - bar - 1);
  const std::string faktura = t.substr(bar2 + 1);
  const std::string wplaconoPrzed = Wplacono(faktura);
  ASSERT_EQ(wplaconoPrzed, WplaconoWZrodle(faktura));
  UsunRozliczenia(rozliczenie);
  ASSERT_NE(WplaconoWZrodle(faktura), wplaconoPrzed);

  // The next run reads 12 months: not this invoice, and no payment of it.
  PoNaglowkach(Ustawienia());
  watek->ImportujFakWplaty(-1);
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  EXPECT_EQ(Wplacono(faktura), wplaconoPrzed);
  kanal->Clear();
  watek->BuforLogu.clear();
  watek->UsunWplaty();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  EXPECT_THAT(watek->BuforLogu, Contains("FW DEL: \"" + wplata + "\" \"" + rozliczenie + "\""));
  EXPECT_FALSE(JestWplata(wplata));
  EXPECT_EQ(Wplacono(faktura), WplaconoWZrodle(faktura));
}

TEST_F(UsuwanieWplatTest, AFailedDeletionTakesThePassBack) {
  Blokada();
  PoNaglowkach(Ustawienia());
  watek->ImportujFakWplaty(-1);
  ASSERT_FALSE(watek->Przerwany());
  const auto a = Rozliczenie(1);
  ASSERT_EQ(a.size(), 3u);
  const int faktura = std::stoi(a[2]);
  const int blokowana = Wplata(faktura, "999997", Miesiac(1));
  solvo->Execute(
      {"UPDATE FAKWPLATY SET NUMER_STR = 'NIE USUWAC' WHERE ID = " + std::to_string(blokowana)});
  subiekt->Execute("DELETE FROM dbo.nz_finansesplata WHERE nzs_id = " + a[0]);

  Przygotuj(Ustawienia());
  watek->UsunWplaty();
  EXPECT_TRUE(watek->Przerwany());
  EXPECT_THAT(Linie(), ElementsAre(kStartWplat));
  const auto bledy = kanal->Texts(WM_BLAD);
  ASSERT_EQ(bledy.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(bledy[0], std::regex("Wystąpił problem w czasie usuwania wpłat: "
                                            "FirebirdError - [\\s\\S]*nie wolno usuwać[\\s\\S]*")))
      << bledy[0];
  EXPECT_TRUE(JestWplata(a[1]));
  EXPECT_TRUE(JestWplata(std::to_string(blokowana)));
  EXPECT_FALSE(dmzq->Transaction.Active());
}

// Between two runs the source changes as a user changes it; each second
// run must leave Solvo as a fresh import of the changed source would.
class ZmianyZrodlaTest : public UsuwanieTest {
 protected:
  // The settings of every run: invoices and orders, all but warehouse 3
  // selected, receipts to the customer PARAGONY.
  TOpcjeGImp Opcje() const {
    TOpcjeGImp o = Ustawienia();
    o.ImportZamowien = true;
    o.MagazynDef = kBezMag3;
    return o;
  }
  // The customer PARAGONY, and the configuration the order procedures take
  // their branch and source version from.
  static void PrzygotujBaze(SolvoTestDb& baza) {
    baza.Execute(
        {"INSERT INTO KONTRAHENT (ID, SKROTNAZWY, PELNANAZWA, IDODDZIALU) VALUES "
         "(900000, 'PARAGONY', 'Klient detaliczny', 1)",
         "INSERT INTO KONFIMPORT (IDKONFIMPORT, IDODDZIALU, WERSJAZRODLA) VALUES (5, 1, 1)"});
  }

  // A full import run whole on Solvo `baza`, as START starts it: the invoice
  // headers, lines, payments and their two removals, the order headers and
  // lines and their removal. Returns its log lines.
  std::vector<std::string> Przebieg(SolvoTestDb& baza) {
    SeparateRun przebieg(baza, Opcje(), kOperacjaPelnyImport);
    przebieg.Watek().Execute();
    EXPECT_FALSE(przebieg.Watek().Przerwany())
        << testing::PrintToString(przebieg.Kanal().Texts(WM_BLAD));
    return przebieg.Kanal().Texts(WM_LOG_LINIA);
  }

  // The count of the removal that starts with `start`.
  static int Usunieto(const std::vector<std::string>& linie, const std::string& start) {
    auto it = std::find(linie.begin(), linie.end(), start);
    it = std::find_if(it, linie.end(),
                      [](const std::string& l) { return l.rfind("  Usunięto: ", 0) == 0; });
    return it == linie.end() ? -1 : std::stoi(it->substr(std::string("  Usunięto: ").size()));
  }
};

TEST_F(ZmianyZrodlaTest, ASecondRunLeavesSolvoAsAFreshImportOfTheChangedSource) {
  PrzygotujBaze(*solvo);
  const auto pierwszy = Przebieg(*solvo);
  EXPECT_EQ(Usunieto(pierwszy, kStart), 0);
  EXPECT_EQ(Usunieto(pierwszy, kStartWplat), 0);
  EXPECT_EQ(Usunieto(pierwszy, kStartZamowien), 0);
  const struct {
    const char* zmiana;
    bool usuwaFaktury;
    bool usuwaWplaty;
    bool usuwaZamowienia;
  } kroki[] = {
      {"--what delete --count 2 --seed 11", true, false, false},
      {"--what move --months -1 --count 2 --seed 12", false, false, false},
      {"--what move --months -14 --count 2 --seed 13", true, false, false},
      {"--what warehouse --count 2 --seed 14", true, false, false},
      {"--what type --count 2 --seed 15", true, false, false},
      {"--what settlement --count 2 --seed 16", false, true, false},
      {"--what delete --count 2 --types 16 --seed 21", false, false, true},
      {"--what move --months -1 --count 2 --types 16 --seed 22", false, false, false},
      {"--what move --months -14 --count 2 --types 16 --seed 23", false, false, true},
      {"--what warehouse --count 2 --types 16 --seed 24", false, false, true},
      {"--what type --count 2 --types 16 --seed 25", false, false, true},
  };
  int nr = 0;
  for (const auto& k : kroki) {
    SCOPED_TRACE(k.zmiana);
    const auto zmiany = subiekt->Change(k.zmiana);
    ASSERT_EQ(zmiany.size(), 2u) << testing::PrintToString(zmiany);
    const auto drugi = Przebieg(*solvo);
    const int faktur = Usunieto(drugi, kStart);
    const int wplat = Usunieto(drugi, kStartWplat);
    const int zamowien = Usunieto(drugi, kStartZamowien);
    EXPECT_EQ(faktur > 0, k.usuwaFaktury) << faktur << testing::PrintToString(zmiany);
    EXPECT_EQ(wplat > 0, k.usuwaWplaty) << wplat << testing::PrintToString(zmiany);
    EXPECT_EQ(zamowien > 0, k.usuwaZamowienia) << zamowien << testing::PrintToString(zmiany);

    const auto swiezy = SolvoTestDb::Create("swiezy" + std::to_string(++nr));
    PrzygotujBaze(*swiezy);
    Przebieg(*swiezy);
    const auto oczekiwany = swiezy->SourceDocuments();
    ASSERT_FALSE(oczekiwany.empty());
    EXPECT_EQ(solvo->SourceDocuments(), oczekiwany);
  }
}

}  // namespace
