// The order-header phase through both databases: the whole pass and its
// rerun, the orders of the stand-in's history (without payer, of two rows),
// a refused payer, a missing configuration entry, the option off, errors,
// every parameter by position.
#include "subiektgt/naglowki_zamowien.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "importcore/komunikaty_okna.h"
#include "importcore/konwencje_importu.h"
#include "platform/text/win1250.h"
#include "platform/time/formats.h"
#include "tests/support/order_fixture.h"
#include "tests/support/procedure_probe.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;
using testing_support::OrderPhaseTest;
using testing_support::SondaProcedury;
using testing_support::TParametr;

class NaglowkiZamowienTest : public OrderPhaseTest {
 protected:
  // The number of the header query's rows: an order comes once per
  // realising document, advance payment and contact person of its name.
  int Wierszy(int okres) {
    return LiczbaZrodla(
        "SELECT COUNT(*) FROM (SELECT DOK.dok_id " + Zamowienia(okres) +
        ") Z JOIN dbo.dok__dokument DOK ON DOK.dok_id = Z.dok_id LEFT JOIN dbo.kh_pracownik PK ON "
        "PK.pk_idkh = DOK.dok_platnikid AND PK.pk_imie || ' ' || PK.pk_nazwisko = DOK.dok_odebral "
        "LEFT JOIN dbo.dok__dokument DODOK ON DODOK.dok_dodokid = DOK.dok_id AND DODOK.dok_status "
        "= 1 LEFT JOIN dbo.nz__finanse NZ ON NZ.nzf_iddokumentauto = DOK.dok_id");
  }
  // The full number of a source document.
  std::string Numer(int dokId) {
    return TekstZrodla("SELECT trim(dok_nrpelny) FROM dbo.dok__dokument WHERE dok_id = " +
                       std::to_string(dokId));
  }
};

TEST_F(NaglowkiZamowienTest, WholePassImportsTheOrdersAndTheRerunFindsThemUnchanged) {
  PoNaglowkach(UstawieniaZamowien());
  ASSERT_EQ(watek->TypyZamowien, (std::vector<int>{16}));
  const int zamowien = LiczbaZrodla("SELECT COUNT(*) " + Zamowienia(12));
  ASSERT_GT(zamowien, 5);
  ASSERT_EQ(Wierszy(12), zamowien);

  watek->ImportujZamHead();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  const dt::DateTime od = PoczatekOkresuAnalizy(watek->Opcje, dt::Now());
  const auto linie = Linie();
  ASSERT_GE(linie.size(), 4u);
  EXPECT_EQ(linie[0], "Rozpoczynam import nagłówków zamówień...");
  EXPECT_EQ(linie[1], "  Analiza zamówień od: " + formats::DateToStr(od) + " 00:00:00");
  EXPECT_EQ(linie[2], "  Rekordów do analizy: " + std::to_string(zamowien));
  EXPECT_THAT(linie[3], StartsWith("  Nowych: "));
  // The rate line follows when any time has passed.
  if (linie.size() > 4) {
    EXPECT_TRUE(std::regex_match(linie[4], std::regex("  [0-9]+ dokumentów/s"))) << linie[4];
  }
  EXPECT_LE(linie.size(), 5u);
  EXPECT_THAT(watek->BuforLogu, Contains("AKCJA NUMERDOKUMENTU IDZEWNETRZNE NAZWAKONTRAHETA "
                                         "IDKONTRAHENTAZEWNETRZNE IDKONTRAHENTASOLVO IDSOLVO"));
  const auto l = Liczniki();
  EXPECT_EQ(l.at("Nowych") + l.at("brak kontrahenta"), zamowien);
  EXPECT_EQ(l.at("starych") + l.at("zaktualizowanych") + l.at("brak wpisu konfiguracyjnego"), 0);
  EXPECT_EQ(Liczba("ZAMHEAD"), std::to_string(l.at("Nowych")));
  // Each order with its link, of this source, version and branch.
  EXPECT_EQ(Liczba("IMPEKSP WHERE IDTABELI = 52 AND IDSYSTEMOUT = 5 AND WERSJAZRODLA = 1 AND "
                   "IDODDZIALU = 1"),
            std::to_string(l.at("Nowych")));
  EXPECT_EQ(Liczba("ZAMHEAD WHERE IDODDZIALU = 1"), std::to_string(l.at("Nowych")));
  EXPECT_EQ(watek->Cache.Rozmiar(TImportCache::kZamHead), static_cast<std::size_t>(l.at("Nowych")));
  EXPECT_TRUE(watek->Cache.Posortowana(TImportCache::kZamHead));

  // An order realised by an invoice of the run names it and its date.
  const int realizowane = LiczbaZrodla(
      "SELECT MIN(DOK.dok_id) " +
      Zamowienia(12,
                 " AND EXISTS (SELECT 1 FROM dbo.dok__dokument F WHERE F.dok_dodokid = "
                 "DOK.dok_id AND F.dok_status = 1 AND F.dok_typ = 2)"));
  ASSERT_GT(realizowane, 0);
  const int faktura =
      LiczbaZrodla("SELECT dok_id FROM dbo.dok__dokument WHERE dok_status = 1 AND dok_dodokid = " +
                   std::to_string(realizowane));
  EXPECT_EQ(Zamowienie(realizowane, "Z.IDFAKTURY"),
            KolumnaPowiazanego("FAKHEAD", "F", 4, faktura, "F.ID"));
  EXPECT_EQ(Zamowienie(realizowane, "CAST(Z.DATAREALIZACJI AS VARCHAR(30))"),
            KolumnaPowiazanego("FAKHEAD", "F", 4, faktura, "CAST(F.DATADOKUMENTU AS VARCHAR(30))"));
  // An order realised by nothing has neither the invoice nor its date.
  const int nierealizowane = LiczbaZrodla(
      "SELECT MIN(DOK.dok_id) " +
      Zamowienia(12,
                 " AND NOT EXISTS (SELECT 1 FROM dbo.dok__dokument F WHERE F.dok_dodokid = "
                 "DOK.dok_id AND F.dok_status = 1)"));
  ASSERT_GT(nierealizowane, 0);
  EXPECT_EQ(Zamowienie(nierealizowane,
                       "COALESCE(Z.IDFAKTURY, -1) || ' ' || "
                       "IIF(Z.DATAREALIZACJI IS NULL, 'brak', 'jest')"),
            "-1 brak");
  // Status 8 closes an order whatever its other bits say.
  EXPECT_EQ(Zamowienie(208, "Z.STAN"), "4");

  PoNaglowkach(UstawieniaZamowien());
  watek->ImportujZamHead();
  ASSERT_FALSE(watek->Przerwany());
  const auto r = Liczniki();
  EXPECT_EQ(r.at("starych"), l.at("Nowych"));
  EXPECT_EQ(r.at("Nowych") + r.at("zaktualizowanych"), 0);
  EXPECT_EQ(r.at("brak kontrahenta"), l.at("brak kontrahenta"));
  EXPECT_EQ(Liczba("ZAMHEAD"), std::to_string(l.at("Nowych")));
  EXPECT_EQ(Szczegoly("ZH STA: ").size(), static_cast<std::size_t>(l.at("Nowych")));
}

// The whole history: the order without payer, and the orders that come as
// two rows (two realising invoices, two advance payments, two contact
// persons of one name), each row sent and counted.
TEST_F(NaglowkiZamowienTest, OrdersWithoutPayerAndOrdersOfTwoRows) {
  PoNaglowkach(UstawieniaZamowien(18));
  const int wierszy = Wierszy(18);
  const int zamowien = LiczbaZrodla("SELECT COUNT(*) " + Zamowienia(18));
  ASSERT_GE(wierszy, zamowien + 3);
  watek->ImportujZamHead();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  EXPECT_THAT(Linie(), Contains("  Rekordów do analizy: " + std::to_string(wierszy)));
  const auto l = Liczniki();
  EXPECT_EQ(l.at("Nowych") + l.at("starych") + l.at("zaktualizowanych") + l.at("brak kontrahenta"),
            wierszy);

  // Without a payer: nothing sent, the columns as read, -1 for both ids.
  const int bezPlatnika =
      LiczbaZrodla("SELECT MIN(DOK.dok_id) " + Zamowienia(18, " AND DOK.dok_platnikid IS NULL"));
  ASSERT_GT(bezPlatnika, 0);
  const std::string brk = "ZH BRK: \"" + Numer(bezPlatnika) + "\" \"" +
                          std::to_string(bezPlatnika) + "\" \"\" \"\" \"-1\" \"-1\"";
  EXPECT_THAT(watek->BuforLogu, Contains(brk));
  EXPECT_THAT(kanal->Texts(WM_LOG_ODRZUT),
              Contains("Brak kontrahenta: " + brk.substr(std::string("ZH BRK: ").size())));
  EXPECT_EQ(Zamowienie(bezPlatnika, "COUNT(*)"), "0");
  EXPECT_GE(l.at("brak kontrahenta"), 1);

  const struct {
    const char* co;
    std::string warunek;
  } dwaWiersze[] = {
      {"two realising invoices",
       " AND (SELECT COUNT(*) FROM dbo.dok__dokument F WHERE "
       "F.dok_dodokid = DOK.dok_id AND F.dok_status = 1) = 2"},
      {"two advance payments",
       " AND (SELECT COUNT(*) FROM dbo.nz__finanse N WHERE "
       "N.nzf_iddokumentauto = DOK.dok_id) = 2"},
      {"two persons of one name",
       " AND (SELECT COUNT(*) FROM dbo.kh_pracownik P WHERE P.pk_idkh = DOK.dok_platnikid AND "
       "P.pk_imie || ' ' || P.pk_nazwisko = DOK.dok_odebral) = 2"},
  };
  for (const auto& p : dwaWiersze) {
    const int dokId = LiczbaZrodla("SELECT MIN(DOK.dok_id) " + Zamowienia(18, p.warunek));
    ASSERT_GT(dokId, 0) << p.co;
    // Sent twice: added, then the second row's values, which differ.
    const auto dod = LinieO("ZH DOD: ", 2, dokId);
    const auto akt = LinieO("ZH AKT: ", 2, dokId);
    EXPECT_THAT(dod, SizeIs(1)) << p.co;
    EXPECT_THAT(akt, SizeIs(1)) << p.co;
    EXPECT_EQ(Zamowienie(dokId, "COUNT(*)"), "1") << p.co;
  }
  // The person who received an order of one matching name is the one sent.
  const int zOsoba =
      LiczbaZrodla("SELECT MIN(DOK.dok_id) " +
                   Zamowienia(18,
                              " AND (SELECT COUNT(*) FROM dbo.kh_pracownik P WHERE P.pk_idkh = "
                              "DOK.dok_platnikid AND P.pk_imie || ' ' || P.pk_nazwisko = "
                              "DOK.dok_odebral) = 1"));
  ASSERT_GT(zOsoba, 0);
  const int osoba = LiczbaZrodla(
      "SELECT P.pk_id FROM dbo.kh_pracownik P JOIN dbo.dok__dokument DOK ON P.pk_idkh = "
      "DOK.dok_platnikid AND P.pk_imie || ' ' || P.pk_nazwisko = DOK.dok_odebral WHERE "
      "DOK.dok_id = " +
      std::to_string(zOsoba));
  EXPECT_EQ(Zamowienie(zOsoba, "Z.IDODBIORCY"),
            KolumnaPowiazanego("KONTAKTY", "K", 24, osoba, "K.ID"));
}

// A payer Solvo refuses (here no customer may be added) leaves the order
// as one without payer.
TEST_F(NaglowkiZamowienTest, ARefusedPayerIsHandledAsAMissingOne) {
  TOpcjeGImp o = UstawieniaZamowien();
  o.NieDodajNowego = 1;
  Przygotuj(o);
  const int zamowien = LiczbaZrodla("SELECT COUNT(*) " + Zamowienia(12));
  watek->ImportujZamHead();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  const auto l = Liczniki();
  EXPECT_EQ(l.at("brak kontrahenta"), zamowien);
  EXPECT_EQ(l.at("Nowych"), 0);
  EXPECT_EQ(Szczegoly("ZH BRK: ").size(), static_cast<std::size_t>(zamowien));
  EXPECT_THAT(LinieO("ZH BRK: ", 2, 208),
              ElementsAre("ZH BRK: \"" + Numer(208) + "\" \"208\" \"" +
                          TekstZrodla("SELECT adrh_nazwa FROM dbo.adr_historia WHERE adrh_id = 7") +
                          "\" \"4\" \"-1\" \"-1\""));
  EXPECT_EQ(Liczba("ZAMHEAD"), "0");
  EXPECT_EQ(watek->Cache.Rozmiar(TImportCache::kZamHead), 0u);
}

// Solvo without the configuration the run names refuses every order that
// has a payer.
TEST_F(NaglowkiZamowienTest, WithoutItsConfigurationEntryEveryOrderIsRefused) {
  TOpcjeGImp o = UstawieniaZamowien();
  o.IdKonfImport = 99;
  Przygotuj(o);
  const int zamowien = LiczbaZrodla("SELECT COUNT(*) " + Zamowienia(12));
  watek->ImportujZamHead();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  const auto l = Liczniki();
  EXPECT_EQ(l.at("brak wpisu konfiguracyjnego") + l.at("brak kontrahenta"), zamowien);
  EXPECT_GT(l.at("brak wpisu konfiguracyjnego"), 0);
  EXPECT_EQ(l.at("Nowych") + l.at("starych") + l.at("zaktualizowanych"), 0);
  const auto konf = LinieO("ZH KONF: ", 2, 208);
  ASSERT_THAT(konf, SizeIs(1));
  EXPECT_THAT(konf[0], StartsWith("ZH KONF: \"" + Numer(208) + "\" \"208\" \""));
  EXPECT_THAT(kanal->Texts(WM_LOG_ODRZUT), Contains(konf[0]));
  EXPECT_THAT(Linie(), Contains(StartsWith("  Nowych: 0, starych: 0, zaktualizowanych: 0, brak "
                                           "kontrahenta: ")));
  EXPECT_EQ(Liczba("ZAMHEAD"), "0");
  EXPECT_EQ(watek->Cache.Rozmiar(TImportCache::kZamHead), 0u);
}

// A configuration whose branch and source version were never filled in:
// the run reads both as 0, so the orders and their links must carry 0 too,
// or a rerun adds every order anew and the removal never finds them.
TEST_F(NaglowkiZamowienTest, AnUnfilledBranchAndVersionAreZeroOnTheOrdersAndTheirLinks) {
  solvo->Execute({"INSERT INTO KONFIMPORT (IDKONFIMPORT) VALUES (6)"});
  TOpcjeGImp o = UstawieniaZamowien();
  o.IdKonfImport = 6;
  o.IdOddzialu = 0;
  o.WersjaZrodla = 0;
  PoNaglowkach(o);
  watek->ImportujZamHead();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  const auto l = Liczniki();
  ASSERT_GT(l.at("Nowych"), 0);
  EXPECT_EQ(Liczba("IMPEKSP WHERE IDTABELI = 52 AND IDSYSTEMOUT = 5 AND WERSJAZRODLA = 0 AND "
                   "IDODDZIALU = 0"),
            std::to_string(l.at("Nowych")));
  EXPECT_EQ(Liczba("ZAMHEAD WHERE IDODDZIALU = 0"), std::to_string(l.at("Nowych")));

  PoNaglowkach(o);
  watek->ImportujZamHead();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  const auto r = Liczniki();
  EXPECT_EQ(r.at("starych"), l.at("Nowych"));
  EXPECT_EQ(r.at("Nowych") + r.at("zaktualizowanych"), 0);
  EXPECT_EQ(Liczba("ZAMHEAD"), std::to_string(l.at("Nowych")));
}

TEST_F(NaglowkiZamowienTest, NothingHappensWithTheOrderImportOff) {
  TOpcjeGImp o = UstawieniaZamowien();
  o.ImportZamowien = false;
  Przygotuj(o);
  watek->ImportujZamHead();
  watek->ImportujZamDetail();
  EXPECT_TRUE(kanal->Messages().empty());
  EXPECT_TRUE(watek->BuforLogu.empty());
  EXPECT_FALSE(dmzq->Transaction.Active());
  EXPECT_EQ(Liczba("ZAMHEAD"), "0");
}

TEST_F(NaglowkiZamowienTest, AnErrorRollsBackReportsTheOrderAndStops) {
  solvo->Execute({"CREATE EXCEPTION E_ZAMOWIENIE_TESTU 'Zamówienie odrzucone przez test'",
                  "CREATE TRIGGER ZAMOWIENIE_TESTU FOR ZAMHEAD BEFORE INSERT AS BEGIN "
                  "IF (NEW.EXXID = 208) THEN EXCEPTION E_ZAMOWIENIE_TESTU; END"});
  Przygotuj(UstawieniaZamowien());
  watek->ImportujZamHead();
  OczekujPrzerwania("^Wyjątek\\(1\\): -836 - [^]*$", "Zamówienie odrzucone przez test",
                    Numer(208) + " 208");
  EXPECT_THAT(Linie(), Not(Contains(StartsWith("  Nowych: "))));
  EXPECT_EQ(Liczba("ZAMHEAD"), "0");
}

// A contact person whose import fails ends the order's row and the pass:
// the order is not sent with -1, nothing after it either.
TEST_F(NaglowkiZamowienTest, AContactPersonThatFailsEndsTheOrdersRowAndThePass) {
  const int zOsoba = 900001;
  subiekt->Execute(
      "INSERT INTO dbo.kh_pracownik (pk_id, pk_idkh, pk_imie, pk_nazwisko) VALUES (900001, 1, "
      "'Błędna', 'Osoba');"
      "INSERT INTO dbo.dok__dokument (dok_id, dok_typ, dok_nr, dok_nrpelny, dok_platnikid, "
      "dok_odebral, dok_magid, dok_datawyst) VALUES (900001, 16, 901, 'ZK 901/2026', 1, "
      "'Błędna Osoba', 1, date_trunc('day', now()))");
  solvo->Execute({"CREATE EXCEPTION E_KONTAKT_TESTU 'kontakt zablokowany w teście'",
                  "CREATE TRIGGER KONTAKT_TESTU FOR KONTAKTY BEFORE INSERT AS BEGIN "
                  "IF (NEW.KONTAKT = 'BŁĘDNA OSOBA') THEN EXCEPTION E_KONTAKT_TESTU; END"});
  Przygotuj(UstawieniaZamowien());
  watek->ImportujZamHead();
  EXPECT_TRUE(watek->Przerwany());
  const auto bledy = kanal->Texts(WM_BLAD);
  ASSERT_EQ(bledy.size(), 1u);
  EXPECT_THAT(bledy[0], StartsWith("Wyjątek: -836 - "));
  EXPECT_TRUE(LinieO("ZH ", 2, zOsoba).empty());
  EXPECT_THAT(Linie(), Not(Contains(StartsWith("  Nowych: "))));
  Zatwierdz();
  EXPECT_EQ(Liczba("ZAMHEAD"), "0");
}

// --- Against a recorder in place of the procedure -----------------------------

// The inputs of SP_IMPORTUJZAMHEAD in their declared order, after OID and
// OAKCJA.
constexpr TParametr kParametry[] = {
    {"AIDKONFIMPORT", 'I'},
    {"AIDTABELIZAMOWIENIA", 'I'},
    {"AIDTABELIZAMOWIENIAZEW", 'I'},
    {"AIDTABELIKONTRAHENT", 'I'},
    {"AIDTABELIKONTRAHENTZEW", 'I'},
    {"AIDTABELIKONTAKTY", 'I'},
    {"AIDTABELIKONTAKTYZEW", 'I'},
    {"AIDTABELIFAKTURY", 'I'},
    {"AIDTABELIFAKTURYZEW", 'I'},
    {"AIDZAMOWIENIAZEW", 'T'},
    {"ANUMERDOKZEW", 'T'},
    {"AIDKONTRAHENTZEW", 'T'},
    {"AIDKONTRAHENTA", 'I'},
    {"AIDODBIORCYFPPZEW", 'T'},
    {"AIDODBIORCYFPP", 'I'},
    {"AIDODBIORCYZEW", 'T'},
    {"AIDODBIORCY", 'I'},
    {"AIDFAKTURYZEW", 'T'},
    {"AIDFAKTURY", 'I'},
    {"AOPERATOR", 'T'},
    {"AOPERATOREXXLOGIN", 'T'},
    {"AIDTYPU", 'I'},
    {"ANUMER", 'I'},
    {"ADATAPRZYJECIA", 'E'},
    {"ADATAREALIZACJI", 'E'},
    {"ADATAWAZNOSCI", 'E'},
    {"AIDETAPU", 'I'},
    {"AARC", 'I'},
    {"AUSUNIETY", 'I'},
    {"ADATAWPISU", 'D'},
    {"AUWAGI", 'T'},
    {"AEDIT", 'I'},
    {"ASYNC", 'I'},
    {"ASTATUS", 'I'},
    {"AOPIS", 'B'},
    {"ADATAAKCEPTACJI", 'E'},
    {"ATERMINREALIZACJI", 'E'},
    {"ADATAANULACJI", 'E'},
    {"ASTAN", 'I'},
    {"ANUMEREXX", 'T'},
    {"AIDTRANSPORTU", 'I'},
    {"ASPEDYCJAMIASTO", 'T'},
    {"ASPEDYCJAPANSTWO", 'T'},
    {"ASPEDYCJAWOJEWODZTWO", 'T'},
    {"ASPEDYCJAKODPOCZTOWY", 'T'},
    {"ASPEDYCJAADRES", 'T'},
    {"ASPEDYCJAUWAGI", 'T'},
    {"AEXXID", 'I'},
    {"AZALICZKA", 'F'},
    {"AIDFORMYPLATNOSCI", 'I'},
    {"APRIORYTET", 'I'},
    {"AILOSCPOZYCJI", 'I'},
};

// The recorder in the place of SP_IMPORTUJZAMHEAD: it records the order
// 900001 and answers every order as added, with 1000 + its id.
SondaProcedury SondaZamowien(testing_support::SolvoTestDb& solvo) {
  const SondaProcedury sonda{kParametry, "SONDA_ZH", 2};
  EXPECT_EQ(testing_support::ParametryProcedury(solvo, "SP_IMPORTUJZAMHEAD"),
            sonda.Nazwy("OID,OAKCJA"));
  solvo.Execute(
      {sonda.Tabela(), "CREATE OR ALTER PROCEDURE SP_IMPORTUJZAMHEAD (" + sonda.Wejscia() +
                           ") RETURNS (OID INTEGER, OAKCJA INTEGER) AS BEGIN IF "
                           "(AIDZAMOWIENIAZEW = '900001') THEN BEGIN " +
                           sonda.Zapisy() +
                           "END OID = 1000 + CAST(AIDZAMOWIENIAZEW AS INTEGER); OAKCJA = 0; END"});
  return sonda;
}

// An order of the test's own with everything an order may have: a payer
// whose address snapshot needs trimming and upper case, a receiver, the
// person who received it, a realising invoice imported in the same run, an
// advance payment, two lines, a number longer than its link's 50
// characters, an issuer of more than 121. Every input at its position.
TEST_F(NaglowkiZamowienTest, EveryParameterIsSentByItsPosition) {
  const SondaProcedury sonda = SondaZamowien(*solvo);
  const std::string numer = "ZK 77/2026/" + std::string(45, 'X');
  std::string zz;
  for (int i = 0; i < 130; ++i) zz += "ż";
  const std::string wystawil = " Wystawiająca " + zz + " ";
  const std::string adres = " ul. Piotrkowska " + std::string(260, '7') + " ";
  const int osoba = LiczbaZrodla(
      "SELECT MIN(pk_id) FROM dbo.kh_pracownik WHERE pk_idkh = 1 AND pk_imie <> '' AND "
      "pk_nazwisko <> ''");
  const std::string odebral =
      TekstZrodla("SELECT pk_imie || ' ' || pk_nazwisko FROM dbo.kh_pracownik WHERE pk_id = " +
                  std::to_string(osoba));
  subiekt->Execute(
      "INSERT INTO dbo.adr_historia (adrh_id, adrh_nazwa, adrh_kod, adrh_miejscowosc, "
      "adrh_adres, adrh_idwojewodztwo, adrh_idpanstwo) VALUES (900001, 'Płatnik', ' 90-001 ', "
      "' łódź ', " +
      Sql(adres) +
      ", 5, 1);"
      "INSERT INTO dbo.dok__dokument (dok_id, dok_typ, dok_status, dok_statusex, dok_nr, "
      "dok_nrpelny, dok_platnikid, dok_platnikadreshid, dok_odbiorcaid, dok_odebral, "
      "dok_wystawil, dok_magid, dok_datawyst, dok_terminrealizacji, dok_uwagi) VALUES (900001, "
      "16, 1, 9, 77, " +
      Sql(" " + numer + " ") + ", 1, 900001, 2, " + Sql(odebral) + ", " + Sql(wystawil) +
      ", 1, date_trunc('day', now()), date_trunc('day', now()) + interval '5 days', 'Uwagi  do "
      "zamówienia');"
      "INSERT INTO dbo.dok__dokument (dok_id, dok_typ, dok_status, dok_nr, dok_nrpelny, "
      "dok_dodokid, dok_platnikid, dok_magid, dok_walutakurs, dok_kwkredyt, dok_wartnetto, "
      "dok_wartvat, dok_wartbrutto, dok_datawyst, dok_datamag, dok_plattermin) VALUES (900002, 2, "
      "1, 902, 'FS 902/2026', 900001, 1, 1, 1, 123, 100, 23, 123, date_trunc('day', now()) - "
      "interval '1 day', date_trunc('day', now()), date_trunc('day', now()));"
      "INSERT INTO dbo.nz__finanse (nzf_id, nzf_typ, nzf_iddokumentauto, nzf_wartosc) VALUES "
      "(900001, 17, 900001, 12.5);"
      "INSERT INTO dbo.dok_pozycja (ob_id, ob_dokhanid, ob_dokhanlp, ob_towid, ob_ilosc) VALUES "
      "(990001, 900001, 1, 5, 1), (990002, 900001, 2, 6, 2)");
  PoNaglowkach(UstawieniaZamowien());
  watek->ImportujZamHead();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  Zatwierdz();

  const std::string idPlatnika = KolumnaPowiazanego("KONTRAHENT", "K", 25, 1, "K.ID");
  const std::string idOdbiorcy = KolumnaPowiazanego("KONTRAHENT", "K", 25, 2, "K.ID");
  const std::string idOsoby = KolumnaPowiazanego("KONTAKTY", "K", 24, osoba, "K.ID");
  const std::string idFaktury = KolumnaPowiazanego("FAKHEAD", "F", 4, 900002, "F.ID");
  ASSERT_FALSE(idOsoby.empty());
  ASSERT_FALSE(idFaktury.empty());
  const int dzis = LiczbaZrodla("SELECT current_date - DATE '1899-12-30'");
  const std::map<int, std::string> teksty = {
      {11, "900001"},
      {12, text::FirstChars(numer, 50)},
      {13, "1"},
      {15, "2"},
      {17, std::to_string(osoba)},
      {19, "900002"},
      {21, text::FirstChars(text::UpperWin1250(text::Trim(wystawil)), 121)},
      {22, ""},
      {32, ""},
      {36, "Uwagi  do zamówienia"},
      {41, numer},
      {43, "ŁÓDŹ"},
      {44, text::UpperWin1250(TekstZrodla("SELECT pa_nazwa FROM dbo.sl_panstwo WHERE pa_id = 1"))},
      {45, text::UpperWin1250(
               TekstZrodla("SELECT woj_nazwa FROM dbo.sl_wojewodztwo WHERE woj_id = 5"))},
      {46, "90-001"},
      {47, text::FirstChars(text::UpperWin1250(text::Trim(adres)), 250)},
      {48, ""},
  };
  // Numbers times 100; dates of kind E as days since 30 December 1899
  // times 100, ADATAWPISU as 1 when sent.
  const std::map<int, int> liczby = {
      {2, 500},
      {3, 5200},
      {4, 5200},
      {5, 2500},
      {6, 2500},
      {7, 2400},
      {8, 2400},
      {9, 400},
      {10, 400},
      {14, std::stoi(idPlatnika) * 100},
      {16, std::stoi(idOdbiorcy) * 100},
      {18, std::stoi(idOsoby) * 100},
      {20, std::stoi(idFaktury) * 100},
      {23, 100},
      {24, 7700},
      {25, dzis * 100},
      {26, (dzis - 1) * 100},
      {27, (dzis + 5) * 100},
      {28, -100},
      {29, 0},
      {30, 0},
      {31, 100},
      {33, 0},
      {34, 100},
      {35, 100},
      {37, dzis * 100},
      {38, (dzis + 5) * 100},
      {39, 0},
      {40, 100},
      {42, 0},
      {49, 90000100},
      {50, 1250},
      {51, 0},
      {52, 0},
      {53, 200},
  };
  sonda.Sprawdz(*solvo, teksty, liczby, "LICZBA * 100");
  // What the call returned is what the cache keeps for the lines.
  std::int32_t id = 0;
  ASSERT_TRUE(watek->Cache.Znajdz(TImportCache::kZamHead, 900001, id));
  EXPECT_EQ(id, 901001);
}

// An order with nothing but its payer: no realising document, receiver,
// receiving person, payer's address, due date, advance payment, notes,
// issuer or lines. What it lacks goes as the starting values do: empty
// texts, -1 ids, day 0 for the dates.
TEST_F(NaglowkiZamowienTest, AnOrderWithOnlyItsPayerSendsNothingElse) {
  const SondaProcedury sonda = SondaZamowien(*solvo);
  subiekt->Execute(
      "INSERT INTO dbo.dok__dokument (dok_id, dok_typ, dok_status, dok_statusex, dok_nr, "
      "dok_nrpelny, dok_platnikid, dok_magid, dok_datawyst) VALUES (900001, 16, 1, 0, 78, "
      "'ZK 78/2026', 1, 1, date_trunc('day', now()))");
  PoNaglowkach(UstawieniaZamowien());
  watek->ImportujZamHead();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  Zatwierdz();

  const std::string idPlatnika = KolumnaPowiazanego("KONTRAHENT", "K", 25, 1, "K.ID");
  const int dzis = LiczbaZrodla("SELECT current_date - DATE '1899-12-30'");
  const std::map<int, std::string> teksty = {
      {11, "900001"}, {12, "ZK 78/2026"}, {13, "1"}, {15, ""}, {17, ""},           {19, ""},
      {21, ""},       {22, ""},           {32, ""},  {36, ""}, {41, "ZK 78/2026"}, {43, ""},
      {44, ""},       {45, ""},           {46, ""},  {47, ""}, {48, ""},
  };
  // Numbers times 100; dates as days since 30 December 1899 times 100.
  const std::map<int, int> liczby = {
      {2, 500},         {3, 5200},  {4, 5200},  {5, 2500},  {6, 2500},
      {7, 2400},        {8, 2400},  {9, 400},   {10, 400},  {14, std::stoi(idPlatnika) * 100},
      {16, -100},       {18, -100}, {20, -100}, {23, 100},  {24, 7800},
      {25, dzis * 100}, {26, 0},    {27, 0},    {28, -100}, {29, 0},
      {30, 0},          {31, 100},  {33, 0},    {34, 100},  {35, 100},
      {37, dzis * 100}, {38, 0},    {39, 0},    {40, 0},    {42, 0},
      {49, 90000100},   {50, 0},    {51, 0},    {52, 0},    {53, 0},
  };
  sonda.Sprawdz(*solvo, teksty, liczby, "LICZBA * 100");
  EXPECT_THAT(LinieO("ZH DOD: ", 2, 900001),
              ElementsAre("ZH DOD: \"ZK 78/2026\" \"900001\" \"\" \"1\" \"" + idPlatnika +
                          "\" \"901001\""));
}

}  // namespace
