// The order-line phase through both databases: the whole pass after the
// order headers and its rerun, the lines of the stand-in's history (signed
// quantities, the one-off service, a missing product, lines of a refused
// order), a product that fails, errors, every parameter by position.
#include "subiektgt/pozycje_zamowien.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "importcore/komunikaty_okna.h"
#include "importcore/konwencje_importu.h"
#include "platform/time/formats.h"
#include "tests/support/order_fixture.h"
#include "tests/support/procedure_probe.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using testing_support::OrderPhaseTest;
using testing_support::SondaProcedury;
using testing_support::TParametr;

class PozycjeZamowienTest : public OrderPhaseTest {
 protected:
  // The lines of the orders the phases read, with a condition on OB.
  std::string Pozycje(int okres, const std::string& warunek = "") {
    return "FROM dbo.dok_pozycja OB WHERE OB.ob_dokhanid IN (SELECT DOK.dok_id " +
           Zamowienia(okres) + ")" + warunek;
  }
  int Linia(int dokId, int lp) {
    return LiczbaZrodla("SELECT ob_id FROM dbo.dok_pozycja WHERE ob_dokhanid = " +
                        std::to_string(dokId) + " AND ob_dokhanlp = " + std::to_string(lp));
  }
  // A column of the Solvo line of a Subiekt GT line.
  std::string Pozycja(int obId, const std::string& kolumna) {
    return solvo->Scalar("SELECT " + kolumna +
                         " FROM ZAMDETAIL D WHERE D.EXXID = " + std::to_string(obId));
  }
  std::string Numer(int dokId) {
    return TekstZrodla("SELECT dok_nrpelny FROM dbo.dok__dokument WHERE dok_id = " +
                       std::to_string(dokId));
  }
  // The service that lines without a product are booked on.
  std::string IdUslugiJednorazowej() {
    return solvo->Scalar(
        "SELECT T.ID FROM TOWARY T JOIN IMPEKSP I ON I.IDLICZ = T.ID WHERE I.IDTABELI = 42 AND "
        "I.IDOUT = 'USŁUGA JEDNORAZOWA'");
  }
};

TEST_F(PozycjeZamowienTest, WholePassImportsTheLinesAndTheRerunFindsThemUnchanged) {
  PoZamowieniach(UstawieniaZamowien());
  const int pozycji = LiczbaZrodla("SELECT COUNT(*) " + Pozycje(12));
  ASSERT_GT(pozycji, 10);
  watek->ImportujZamDetail();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  const dt::DateTime od = PoczatekOkresuAnalizy(watek->Opcje, dt::Now());
  const auto linie = Linie();
  ASSERT_GE(linie.size(), 3u);
  EXPECT_EQ(linie[0], "Rozpoczynam import elementów zamówień...");
  EXPECT_EQ(linie[1], "  Rekordów do analizy: " + std::to_string(pozycji));
  EXPECT_THAT(linie[2], StartsWith("  Nowych: "));
  // The rate line follows when any time has passed.
  if (linie.size() > 3) {
    EXPECT_TRUE(std::regex_match(linie[3], std::regex("  [0-9]+ pozycji/s"))) << linie[3];
  }
  EXPECT_LE(linie.size(), 4u);
  EXPECT_THAT(watek->BuforLogu,
              Contains("Import zamówień od: " + formats::DateToStr(od) + " 00:00:00"));
  EXPECT_THAT(watek->BuforLogu, Contains("AKCJA IDZEWNETRZNE LP IDTOWARUZEWNETRZNE NUMERDOKUMENTU "
                                         "IDDOKUMENTUZEWNETRZNE IDSOLVO"));
  const auto l = Liczniki();
  EXPECT_EQ(l.at("Nowych") + l.at("brak nagłówka") + l.at("brak towaru"), pozycji);
  EXPECT_EQ(l.at("starych") + l.at("zaktualizowanych"), 0);
  // The stand-in's newest order has a line whose product is gone.
  EXPECT_GE(l.at("brak towaru"), 1);
  EXPECT_THAT(kanal->Texts(WM_LOG_ODRZUT), Contains(StartsWith("Brak towaru: ")));
  EXPECT_EQ(Liczba("ZAMDETAIL"), std::to_string(l.at("Nowych")));
  // Lines are known under their order; they have no links of their own.
  EXPECT_EQ(Liczba("IMPEKSP WHERE IDTABELI = 52"), Liczba("ZAMHEAD"));
  EXPECT_EQ(Liczba("IMPEKSP WHERE IDTABELI NOT IN (4, 24, 25, 42, 52)"), "0");

  PoZamowieniach(UstawieniaZamowien());
  watek->ImportujZamDetail();
  ASSERT_FALSE(watek->Przerwany());
  const auto r = Liczniki();
  EXPECT_EQ(r.at("brak nagłówka"), l.at("brak nagłówka"));
  EXPECT_EQ(r.at("brak towaru"), l.at("brak towaru"));
  // The counters in their own order, which is not the headers'.
  EXPECT_THAT(Linie(), Contains("  Nowych: 0, zaktualizowanych: 0, starych: " +
                                std::to_string(l.at("Nowych")) +
                                ", brak nagłówka: " + std::to_string(l.at("brak nagłówka")) +
                                ", brak towaru: " + std::to_string(l.at("brak towaru"))));
  EXPECT_EQ(Liczba("ZAMDETAIL"), std::to_string(l.at("Nowych")));
}

// The whole history: each kind of line as Solvo gets it, or as the phase
// refuses it.
TEST_F(PozycjeZamowienTest, TheLinesOfTheHistoryReachSolvoAsTheyShould) {
  const int bezPlatnika = LiczbaZrodla(
      "SELECT MIN(dok_id) FROM dbo.dok__dokument WHERE dok_typ = 16 AND dok_platnikid IS NULL");
  ASSERT_GT(bezPlatnika, 0);
  // A line of the order without payer whose product is gone too: the
  // missing order is what it is refused for.
  subiekt->Execute(
      "INSERT INTO dbo.dok_pozycja (ob_id, ob_dokhanid, ob_dokhanlp, ob_towid, ob_ilosc, "
      "ob_cenanetto) VALUES (990005, " +
      std::to_string(bezPlatnika) + ", 99, 999999, 1, 5)");
  PoZamowieniach(UstawieniaZamowien(18));
  watek->ImportujZamDetail();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));

  // A line of quantity 3 and sign -1.
  const int ujemna = LiczbaZrodla("SELECT MIN(ob_id) " + Pozycje(18, " AND OB.ob_znak = -1"));
  ASSERT_GT(ujemna, 0);
  ASSERT_EQ(
      LiczbaZrodla("SELECT ob_ilosc FROM dbo.dok_pozycja WHERE ob_id = " + std::to_string(ujemna)),
      3);
  EXPECT_EQ(Pozycja(ujemna, "CAST(D.ILOSC * 100 AS INTEGER)"), "-300");

  // A line without product: the one-off service, called for again.
  const int usluga = LiczbaZrodla("SELECT MIN(ob_id) " + Pozycje(18, " AND OB.ob_towid IS NULL"));
  ASSERT_GT(usluga, 0);
  EXPECT_EQ(Pozycja(usluga, "D.IDTOWARU"), IdUslugiJednorazowej());
  EXPECT_EQ(
      Pozycja(usluga, "CAST(D.MODYFIKATOR AS VARCHAR(500))"),
      TekstZrodla("SELECT ob_opis FROM dbo.dok_pozycja WHERE ob_id = " + std::to_string(usluga)));
  EXPECT_THAT(LinieO("ZD DOD: ", 1, usluga),
              ElementsAre(StartsWith("ZD DOD: \"" + std::to_string(usluga) + "\" \"" +
                                     TekstZrodla("SELECT ob_dokhanlp FROM dbo.dok_pozycja WHERE "
                                                 "ob_id = " +
                                                 std::to_string(usluga)) +
                                     "\" \"USŁUGA JEDNORAZOWA\" ")));

  // A product missing from Subiekt GT.
  const int brakTowaru = Linia(208, 2);
  const std::string brt = "\"" + std::to_string(brakTowaru) + "\" \"2\" \"" +
                          TekstZrodla("SELECT ob_towid FROM dbo.dok_pozycja WHERE ob_id = " +
                                      std::to_string(brakTowaru)) +
                          "\" \"" + Numer(208) + "\" \"208\" \"-1\"";
  EXPECT_THAT(watek->BuforLogu, Contains("ZD BRT: " + brt));
  EXPECT_THAT(kanal->Texts(WM_LOG_ODRZUT), Contains("Brak towaru: " + brt));
  EXPECT_EQ(Pozycja(brakTowaru, "COUNT(*)"), "0");
  // Its order's other line carries the order's state and id.
  EXPECT_EQ(Pozycja(Linia(208, 1), "D.STAN || ' ' || D.IDZAMOWIENIA"),
            "4 " + Zamowienie(208, "Z.ID"));

  // The lines of the order without payer: -1 in the id column, whatever
  // their product.
  const auto brh = LinieO("ZD BRH: ", 5, bezPlatnika);
  ASSERT_GE(brh.size(), 2u);
  for (const std::string& b : brh) EXPECT_THAT(b, testing::EndsWith("\" \"-1\"")) << b;
  EXPECT_THAT(LinieO("ZD BRH: ", 1, 990005), testing::SizeIs(1));
  EXPECT_THAT(LinieO("ZD BRT: ", 1, 990005), IsEmpty());
  EXPECT_THAT(kanal->Texts(WM_LOG_ODRZUT), Contains(StartsWith("Brak nagłówka zamówienia: ")));

  // An order that came as two rows has each of its lines once.
  const int dwaRazy = LiczbaZrodla(
      "SELECT MIN(z.dok_id) FROM dbo.dok__dokument z WHERE z.dok_typ = 16 AND (SELECT COUNT(*) "
      "FROM dbo.dok__dokument f WHERE f.dok_dodokid = z.dok_id AND f.dok_status = 1) = 2");
  ASSERT_GT(dwaRazy, 0);
  EXPECT_EQ(
      Liczba("ZAMDETAIL WHERE IDZAMOWIENIA = " + Zamowienie(dwaRazy, "Z.ID")),
      std::to_string(LiczbaZrodla("SELECT COUNT(*) FROM dbo.dok_pozycja WHERE ob_dokhanid = " +
                                  std::to_string(dwaRazy))));
}

// The service is asked for again at every line without product: here
// Solvo loses its link after each line, so each call makes a new one and
// no two such lines share it.
TEST_F(PozycjeZamowienTest, EveryLineWithoutProductAsksForTheServiceAgain) {
  solvo->Execute(
      {"CREATE TRIGGER USLUGA_TESTU FOR ZAMDETAIL AFTER INSERT AS BEGIN "
       "DELETE FROM IMPEKSP WHERE IDTABELI = 42 AND IDOUT = 'USŁUGA JEDNORAZOWA'; END"});
  subiekt->Execute(
      "INSERT INTO dbo.dok_pozycja (ob_id, ob_dokhanid, ob_dokhanlp, ob_ilosc, ob_cenanetto, "
      "ob_opis) VALUES (990007, 208, 7, 1, 5, 'Montaż'), (990008, 208, 8, 1, 5, 'Dojazd'), "
      "(990009, 208, 9, 1, 5, 'Serwis')");
  PoZamowieniach(UstawieniaZamowien());
  watek->ImportujZamDetail();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  Zatwierdz();
  EXPECT_EQ(solvo->Scalar("SELECT COUNT(DISTINCT D.IDTOWARU) || ' ' || COUNT(*) FROM ZAMDETAIL D "
                          "JOIN TOWARY T ON T.ID = D.IDTOWARU WHERE D.EXXID IN (990007, 990008, "
                          "990009) AND T.NAZWA = 'USŁUGA JEDNORAZOWA'"),
            "3 3");
}

// A product that fails on demand ends its line and the pass: no "missing
// product" refusal, nothing sent after it.
TEST_F(PozycjeZamowienTest, AProductThatFailsEndsTheLineAndThePass) {
  solvo->Execute({"CREATE EXCEPTION E_TOWAR_TESTU 'Towar odrzucony przez test'",
                  "CREATE TRIGGER TOWAR_TESTU FOR TOWARY BEFORE INSERT AS BEGIN "
                  "IF (NEW.SKROTNAZWY = 'BLAD-1') THEN EXCEPTION E_TOWAR_TESTU; END"});
  subiekt->Execute(
      "INSERT INTO dbo.tw__towar (tw_id, tw_symbol, tw_nazwa, tw_rodzaj) VALUES (100001, "
      "'blad-1', 'Zły towar', 1);"
      "INSERT INTO dbo.dok_pozycja (ob_id, ob_dokhanid, ob_dokhanlp, ob_towid, ob_ilosc, "
      "ob_cenanetto) VALUES (990002, 208, 9, 100001, 1, 5)");
  PoZamowieniach(UstawieniaZamowien());
  watek->ImportujZamDetail();
  EXPECT_TRUE(watek->Przerwany());
  const auto bledy = kanal->Texts(WM_BLAD);
  ASSERT_EQ(bledy.size(), 1u);
  EXPECT_THAT(bledy[0], StartsWith("TW Wyjątek(1): -836 - "));
  EXPECT_THAT(LinieO("ZD BRT: ", 1, 990002), IsEmpty());
  EXPECT_THAT(Linie(), Not(Contains(StartsWith("  Nowych: "))));
  Zatwierdz();
  EXPECT_EQ(Liczba("ZAMDETAIL"), "0");
}

TEST_F(PozycjeZamowienTest, AnErrorRollsBackReportsTheLineAndStops) {
  solvo->Execute({"CREATE EXCEPTION E_POZYCJA_TESTU 'Pozycja odrzucona przez test'",
                  "CREATE TRIGGER POZYCJA_TESTU FOR ZAMDETAIL BEFORE INSERT AS BEGIN "
                  "IF (NEW.LP = 99) THEN EXCEPTION E_POZYCJA_TESTU; END"});
  subiekt->Execute(
      "INSERT INTO dbo.dok_pozycja (ob_id, ob_dokhanid, ob_dokhanlp, ob_towid, ob_ilosc, "
      "ob_cenanetto) VALUES (990006, 208, 99, 5, 1, 5)");
  PoZamowieniach(UstawieniaZamowien());
  watek->ImportujZamDetail();
  OczekujPrzerwania("^Wyjątek: -836 - [^]*$", "Pozycja odrzucona przez test",
                    Numer(208) + " 99 990006");
  EXPECT_THAT(Linie(), Not(Contains(StartsWith("  Nowych: "))));
  EXPECT_EQ(Liczba("ZAMDETAIL"), "0");
}

// --- Against a recorder in place of the procedure -----------------------------

// The inputs of SP_IMPORTUJZAMDETAIL in their declared order, after OID and
// OAKCJA.
constexpr TParametr kParametry[] = {
    {"AIDKONFIMPORT", 'I'},
    {"AIDTABELIZAMOWIENIA", 'I'},
    {"AIDTABELIZAMOWIENIAZEW", 'I'},
    {"AIDTABELITOWARY", 'I'},
    {"AIDTABELITOWARYZEW", 'I'},
    {"AIDZAMOWIENIAZEW", 'T'},
    {"AIDZAMOWIENIA", 'I'},
    {"AIDTOWARUZEW", 'T'},
    {"AIDTOWARU", 'I'},
    {"ALP", 'I'},
    {"AILOSC", 'F'},
    {"ACENANETTO", 'F'},
    {"AUSUNIETY", 'I'},
    {"AANULOWANY", 'I'},
    {"AMODYFIKATOR", 'B'},
    {"AIDZAMPRODHEAD", 'I'},
    {"ASTAN", 'I'},
    {"AEXXID", 'I'},
    {"ASYNC", 'I'},
    {"AARC", 'I'},
};

// A line of sign -1 with a price in halves and a description of two lines,
// under the stand-in's closed order: every input at its position.
TEST_F(PozycjeZamowienTest, EveryParameterIsSentByItsPosition) {
  const SondaProcedury sonda{kParametry, "SONDA_ZD", 2};
  EXPECT_EQ(testing_support::ParametryProcedury(*solvo, "SP_IMPORTUJZAMDETAIL"),
            sonda.Nazwy("OID,OAKCJA"));
  solvo->Execute({sonda.Tabela(), "CREATE OR ALTER PROCEDURE SP_IMPORTUJZAMDETAIL (" +
                                      sonda.Wejscia() +
                                      ") RETURNS (OID INTEGER, OAKCJA INTEGER) AS BEGIN IF (AEXXID "
                                      "= 990001) THEN BEGIN " +
                                      sonda.Zapisy() + "END OID = 2000 + AEXXID; OAKCJA = 0; END"});
  subiekt->Execute(
      "INSERT INTO dbo.dok_pozycja (ob_id, ob_dokhanid, ob_dokhanlp, ob_towid, ob_ilosc, "
      "ob_znak, ob_cenanetto, ob_opis) VALUES (990001, 208, 7, 5, 3, -1, 12.5, 'opis  linii\n"
      "z drugą')");
  PoZamowieniach(UstawieniaZamowien());
  watek->ImportujZamDetail();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  Zatwierdz();

  std::int32_t idZamowienia = -1;
  ASSERT_TRUE(watek->Cache.Znajdz(TImportCache::kZamHead, 208, idZamowienia));
  const std::string idTowaru = KolumnaPowiazanego("TOWARY", "T", 42, 5, "T.ID");
  ASSERT_FALSE(idTowaru.empty());
  const std::map<int, std::string> teksty = {
      {7, "208"},
      {9, "5"},
      {16, "opis  linii\nz drugą"},
  };
  // Numbers times 100.
  const std::map<int, int> liczby = {
      {2, 500},
      {3, 5200},
      {4, 5200},
      {5, 4200},
      {6, 4200},
      {8, idZamowienia * 100},
      {10, std::stoi(idTowaru) * 100},
      {11, 700},
      {12, -300},
      {13, 1250},
      {14, 0},
      {15, 0},
      {17, -100},
      {18, 400},
      {19, 99000100},
      {20, 100},
      {21, 0},
  };
  sonda.Sprawdz(*solvo, teksty, liczby, "LICZBA * 100");
  EXPECT_THAT(watek->BuforLogu,
              Contains("ZD DOD: \"990001\" \"7\" \"5\" \"" + Numer(208) + "\" \"208\" \"992001\""));
}

}  // namespace
