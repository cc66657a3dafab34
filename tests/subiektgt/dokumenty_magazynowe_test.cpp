// The warehouse-document phases through both databases: headers and lines
// and their rerun, the number and the values as Solvo keeps them, the
// invoice of this run and one outside it, Solvo's second kind of update and
// its lines, documents outliving their removed invoice, the option off,
// errors with their keys, every parameter by position.
#include "subiektgt/dokumenty_magazynowe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "importcore/komunikaty_okna.h"
#include "importcore/konwencje_importu.h"
#include "platform/time/formats.h"
#include "subiektgt/pozycje_magazynowe.h"
#include "tests/support/document_fixture.h"
#include "tests/support/procedure_probe.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::StartsWith;
using testing_support::DocumentPhaseTest;
using testing_support::LicznikiPodsumowania;
using testing_support::SondaProcedury;
using testing_support::TParametr;

// The stand-in's warehouse documents made for these tests, by their remarks.
constexpr const char* kWydanieDoFaktury = "Wydanie do faktury.";
constexpr const char* kWydanieSprzedOkresu = "Wydanie do faktury sprzed okresu analizy.";
constexpr const char* kPrzyjecieBezFaktury = "Przyjęcie bez faktury.";
// The invoice the first of them is issued for (the FS of the rarer invoice
// lines, issued today).
constexpr int kFakturaWydania = 204;

class DokumentyMagazynoweTest : public DocumentPhaseTest {
 protected:
  // Warehouse documents on, invoices as asked.
  TOpcjeGImp Magazynowe(bool faktury = true, int okres = 12) const {
    TOpcjeGImp o = Ustawienia(faktury, faktury, okres);
    o.ImportMagazynowych = true;
    return o;
  }

  // The warehouse documents the phases read: of both types and the
  // selected warehouses, from the first day of the month twelve months back.
  std::string Dokumenty(const std::string& warunek = "") {
    return "FROM dbo.dok__dokument DOK WHERE DOK.dok_typ IN (10, 11) AND DOK.dok_magid IN (" +
           Lista(watek->WybraneMagazyny) +
           ") AND DOK.dok_datawyst >= date_trunc('month', now()) - interval '12 months'" + warunek;
  }

  int Dokument(const char* uwagi) {
    return LiczbaZrodla("SELECT dok_id FROM dbo.dok__dokument WHERE dok_uwagi = " + Sql(uwagi));
  }
  std::string NumerDokumentu(int dokId) {
    return TekstZrodla("SELECT dok_nrpelny FROM dbo.dok__dokument WHERE dok_id = " +
                       std::to_string(dokId));
  }
  int Pozycja(int dokId, int lp) {
    return LiczbaZrodla("SELECT ob_id FROM dbo.dok_pozycja WHERE ob_dokmagid = " +
                        std::to_string(dokId) + " AND ob_dokmaglp = " + std::to_string(lp));
  }

  // A column of the Solvo record linked to a Subiekt GT document or line.
  std::string Naglowek(int dokId, const std::string& kolumna) {
    return KolumnaPowiazanego("MAGHEAD", "M", kTabelaMagHead, dokId, kolumna);
  }
  std::string Linia(int obId, const std::string& kolumna) {
    return KolumnaPowiazanego("MAGDETAIL", "D", kTabelaMagDetail, obId, kolumna);
  }
  std::string Faktura(int dokId) { return KolumnaPowiazanego("FAKHEAD", "F", 4, dokId, "F.ID"); }

  // Both phases, and the thread still running.
  void ObieFazy() {
    watek->ImportujMagHead();
    ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
    watek->ImportujMagDetail();
    ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  }

  // What a recorder wrote for the input at position `nr`: its TEKST, or an
  // expression over LICZBA.
  std::string Zapisane(const std::string& tabela, int nr, const std::string& kolumna) {
    return solvo->Scalar("SELECT " + kolumna + " FROM " + tabela +
                         " WHERE NR = " + std::to_string(nr));
  }

  // The detailed-log lines of the tag whose first column is `pierwsza`.
  std::vector<std::string> Wiersze(const std::string& znacznik, const std::string& pierwsza) {
    return Szczegoly(znacznik + "\"" + pierwsza + "\"");
  }
};

TEST_F(DokumentyMagazynoweTest, HeadersAndLinesArriveAndTheRerunFindsThemUnchanged) {
  PoNaglowkach(Magazynowe());
  ASSERT_EQ(watek->TypyMagazynowe, (std::vector<int>{10, 11}));
  const int dokumentow = LiczbaZrodla("SELECT COUNT(*) " + Dokumenty());
  const int pozycji = LiczbaZrodla(
      "SELECT COUNT(*) FROM dbo.dok_pozycja OB WHERE OB.ob_dokmagid IN (SELECT DOK.dok_id " +
      Dokumenty() + ")");
  ASSERT_GT(dokumentow, 10);
  ASSERT_GT(pozycji, dokumentow);

  watek->ImportujMagHead();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  const dt::DateTime od = PoczatekOkresuAnalizy(watek->Opcje, dt::Now());
  const auto linie = Linie();
  ASSERT_GE(linie.size(), 4u);
  EXPECT_EQ(linie[0], "Rozpoczynam import nagłówków dokumentów magazynowych ...");
  EXPECT_EQ(linie[1], "  Analiza dokumentów od: " + formats::DateToStr(od) + " 00:00:00");
  EXPECT_EQ(linie[2], "  Rekordów do analizy: " + std::to_string(dokumentow));
  EXPECT_EQ(linie[3],
            "  Nowych: " + std::to_string(dokumentow) + ", starych: 0, zaktualizowanych: 0");
  EXPECT_THAT(watek->BuforLogu, Contains("AKCJA NUMERDOKUMENTU IDZEWNETRZNE "
                                         "IDKONTRAHENTAZEWNETRZNE IDKONTRAHENTASOLVO IDSOLVO"));
  EXPECT_EQ(Szczegoly("MH DOD: ").size(), static_cast<std::size_t>(dokumentow));
  EXPECT_EQ(Liczba("MAGHEAD"), std::to_string(dokumentow));
  EXPECT_EQ(Liczba("IMPEKSP WHERE IDTABELI = 79"), std::to_string(dokumentow));
  EXPECT_EQ(watek->Cache.Rozmiar(TImportCache::kMagHead), static_cast<std::size_t>(dokumentow));
  EXPECT_TRUE(watek->Cache.Posortowana(TImportCache::kMagHead));

  kanal->Clear();
  watek->ImportujMagDetail();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  const auto pl = Linie();
  ASSERT_GE(pl.size(), 3u);
  EXPECT_EQ(pl[0], "Rozpoczynam import elementów dokumentów magazynowych ...");
  EXPECT_EQ(pl[1], "  Rekordów do analizy: " + std::to_string(pozycji));
  // Its date line goes to the log file only.
  EXPECT_THAT(pl, Not(Contains(StartsWith("Import pozycji dokumentów magazynowych od: "))));
  EXPECT_THAT(watek->BuforLogu, Contains("Import pozycji dokumentów magazynowych od: " +
                                         formats::DateToStr(od) + " 00:00:00"));
  EXPECT_THAT(watek->BuforLogu, Contains("AKCJA IDZEWNETRZNE LP IDTOWARUZEWNETRZNE "
                                         "NUMERDOKUMENTU IDDOKUMENTUZEWNETRZNE IDSOLVO"));
  const auto l = Liczniki();
  EXPECT_EQ(l.at("Nowych") + l.at("brak towaru"), pozycji);
  EXPECT_EQ(l.at("starych") + l.at("zaktualizowanych"), 0);
  // The stand-in has a line without product.
  EXPECT_GE(l.at("brak towaru"), 1);
  EXPECT_EQ(Szczegoly("MD BRT: ").size(), static_cast<std::size_t>(l.at("brak towaru")));
  EXPECT_EQ(Liczba("MAGDETAIL"), std::to_string(l.at("Nowych")));
  EXPECT_EQ(Liczba("IMPEKSP WHERE IDTABELI = 80"), std::to_string(l.at("Nowych")));

  PoNaglowkach(Magazynowe());
  ObieFazy();
  const auto h = LicznikiPodsumowania(Linie()[3]);
  EXPECT_EQ(h.at("starych"), dokumentow);
  EXPECT_EQ(h.at("Nowych") + h.at("zaktualizowanych"), 0);
  // The lines' summary, in its own order.
  EXPECT_THAT(Linie(), Contains("  Nowych: 0, zaktualizowanych: 0, starych: " +
                                std::to_string(l.at("Nowych")) +
                                ", brak towaru: " + std::to_string(l.at("brak towaru"))));
  EXPECT_EQ(Liczba("MAGHEAD"), std::to_string(dokumentow));
  EXPECT_EQ(Liczba("MAGDETAIL"), std::to_string(l.at("Nowych")));
}

// The stand-in's own documents as Solvo keeps them: the number without its
// abbreviation, the kind, the customer, the invoice, the discounted lines.
TEST_F(DokumentyMagazynoweTest, DocumentsAndLinesReachSolvoAsTheyShould) {
  PoNaglowkach(Magazynowe());
  ObieFazy();
  const int wydanie = Dokument(kWydanieDoFaktury);
  const int sprzedOkresu = Dokument(kWydanieSprzedOkresu);
  const int przyjecie = Dokument(kPrzyjecieBezFaktury);
  const std::string numerWydania = NumerDokumentu(wydanie);
  const std::string numerSprzedOkresu = NumerDokumentu(sprzedOkresu);
  const std::string numerPrzyjecia = NumerDokumentu(przyjecie);
  ASSERT_THAT(numerWydania, StartsWith("WZ "));
  ASSERT_THAT(numerSprzedOkresu, StartsWith("wz "));
  ASSERT_THAT(numerPrzyjecia, StartsWith("PZ/"));
  const std::string klient = KolumnaPowiazanego("KONTRAHENT", "K", 25, 4, "K.ID");
  std::int32_t magazyn = -1;
  ASSERT_TRUE(watek->Cache.Znajdz(TImportCache::kMagazyny, 1, magazyn));

  const struct {
    int dokId;
    const char* wyrazenie;
    std::string wartosc;
  } naglowki[] = {
      {wydanie, "M.NUMER_STR || '|' || M.SUFIX || '|' || M.IDTYPU",
       numerWydania.substr(3) + "|WZ|0"},
      // The abbreviation in lower case goes too.
      {sprzedOkresu, "M.NUMER_STR", numerSprzedOkresu.substr(3)},
      // "PZ/" is not the abbreviation and a blank: the number goes whole.
      {przyjecie, "M.NUMER_STR || '|' || M.SUFIX || '|' || M.IDTYPU", numerPrzyjecia + "|PZ|3"},
      {wydanie, "M.IDKONTRAHENTA", klient},
      {przyjecie, "COALESCE(M.IDKONTRAHENTA, -1)", "-1"},
      {wydanie, "M.IDMAGAZYNU", std::to_string(magazyn)},
      // The invoice of this run; none for one this run did not read and
      // Solvo does not have.
      {wydanie, "M.IDFAKHEAD", Faktura(kFakturaWydania)},
      {sprzedOkresu, "COALESCE(M.IDFAKHEAD, -1)", "-1"},
      {przyjecie, "M.DOKUMENTMOPIS || '|' || CAST(M.UWAGI AS VARCHAR(100))",
       std::string("WZ-DOST/77|") + kPrzyjecieBezFaktury},
      {przyjecie,
       "CAST(ROUND(M.NETTO * 100) AS INTEGER) || ' ' || CAST(ROUND(M.VAT * 100) AS "
       "INTEGER)",
       "1100 253"},
  };
  for (const auto& n : naglowki)
    EXPECT_EQ(Naglowek(n.dokId, n.wyrazenie), n.wartosc) << n.dokId << " " << n.wyrazenie;

  // Lines: price, net value and discount value times 100, quantity, unit.
  const char* wartosci =
      "CAST(ROUND(D.CENANETTO * 100) AS INTEGER) || ' ' || CAST(ROUND(D.WARTOSCNETTO * 100) AS "
      "INTEGER) || ' ' || CAST(ROUND(D.WARTOSCRABAT * 100) AS INTEGER) || ' ' || "
      "CAST(D.ILOSC AS INTEGER) || ' ' || D.JM";
  const struct {
    int obId;
    const char* co;
    std::string wartosc;
  } linie[] = {
      {Pozycja(wydanie, 1), "15 % off three at 10.00", "850 2550 -450 3 SZT."},
      {Pozycja(wydanie, 2), "0.125 goes to the even 0.12", "12 13 -12 1 KPL."},
      {Pozycja(przyjecie, 1), "a surcharge of 10 %", "275 1100 100 4 KG"},
  };
  for (const auto& l : linie) EXPECT_EQ(Linia(l.obId, wartosci), l.wartosc) << l.co;
  EXPECT_EQ(Linia(Pozycja(wydanie, 1), "D.IDDOKUMENTUMAG"), Naglowek(wydanie, "M.ID"));
  EXPECT_EQ(Linia(Pozycja(wydanie, 1), "D.IDTOWARU"),
            KolumnaPowiazanego("TOWARY", "T", 42, 2, "T.ID"));

  // A line without product is sent without one and refused by Solvo.
  const int bezTowaru = Pozycja(wydanie, 3);
  EXPECT_EQ(Linia(bezTowaru, "COUNT(*)"), "0");
  const std::string kolumny = "\"" + std::to_string(bezTowaru) + "\" \"3\" \"\" \"" + numerWydania +
                              "\" \"" + std::to_string(wydanie) + "\" \"-1\"";
  EXPECT_THAT(watek->BuforLogu, Contains("MD BRT: " + kolumny));
  EXPECT_THAT(kanal->Texts(WM_LOG_ODRZUT), Contains("Brak towaru: " + kolumny));
  // The header's column text shows the customer as sent.
  EXPECT_THAT(watek->BuforLogu,
              Contains("MH DOD: \"" + numerPrzyjecia + "\" \"" + std::to_string(przyjecie) +
                       "\" \"\" \"-1\" \"" + Naglowek(przyjecie, "M.ID") + "\""));
}

// A document whose invoice an earlier run brought, and which this run did
// not read, is sent without the invoice's Solvo id but with its source id:
// Solvo links it all the same.
TEST_F(DokumentyMagazynoweTest, AnInvoiceOutsideTheRunIsFoundByItsSourceId) {
  const int sprzedOkresu = Dokument(kWydanieSprzedOkresu);
  const int fakturaSprzedOkresu = LiczbaZrodla(
      "SELECT dok_dodokid FROM dbo.dok__dokument WHERE dok_id = " + std::to_string(sprzedOkresu));
  // Two years back the invoice is inside the window.
  PoNaglowkach(Magazynowe(true, 24));
  ASSERT_NE(Faktura(fakturaSprzedOkresu), "");

  PoNaglowkach(Magazynowe(true, 12));
  std::int32_t id = -1;
  EXPECT_FALSE(watek->Cache.Znajdz(TImportCache::kFakHead, fakturaSprzedOkresu, id));
  ObieFazy();
  EXPECT_EQ(Naglowek(sprzedOkresu, "M.IDFAKHEAD"), Faktura(fakturaSprzedOkresu));
  EXPECT_EQ(Naglowek(Dokument(kWydanieDoFaktury), "M.IDFAKHEAD"), Faktura(kFakturaWydania));
}

// Imported first without their invoices, documents issued for an invoice
// now belong to one: Solvo's second kind of update. They count as updated,
// are not cached, and their lines find them in Solvo by their link.
TEST_F(DokumentyMagazynoweTest, ADocumentMovedToItsInvoiceIsUpdatedButNotCached) {
  Przygotuj(Magazynowe(false));
  ObieFazy();
  const int wydanie = Dokument(kWydanieDoFaktury);
  const std::string idWydania = Naglowek(wydanie, "M.ID");
  ASSERT_EQ(Naglowek(wydanie, "COALESCE(M.IDFAKHEAD, -1)"), "-1");
  const int liniiWydania = std::stoi(Liczba("MAGDETAIL WHERE IDDOKUMENTUMAG = " + idWydania));
  ASSERT_EQ(liniiWydania, 2);

  PoNaglowkach(Magazynowe(true));
  watek->ImportujMagHead();
  ASSERT_FALSE(watek->Przerwany());
  const std::string numer = NumerDokumentu(wydanie);
  EXPECT_THAT(Wiersze("MH AKT2: ", numer),
              ElementsAre("MH AKT2: \"" + numer + "\" \"" + std::to_string(wydanie) +
                          "\" \"4\" \"" + KolumnaPowiazanego("KONTRAHENT", "K", 25, 4, "K.ID") +
                          "\" \"" + idWydania + "\""));
  const auto h = Liczniki();
  EXPECT_EQ(static_cast<std::size_t>(h.at("zaktualizowanych")),
            Szczegoly("MH AKT1: ").size() + Szczegoly("MH AKT2: ").size());
  std::int32_t id = -1;
  EXPECT_FALSE(watek->Cache.Znajdz(TImportCache::kMagHead, wydanie, id));
  EXPECT_TRUE(watek->Cache.Znajdz(TImportCache::kMagHead, Dokument(kPrzyjecieBezFaktury), id));
  EXPECT_EQ(Naglowek(wydanie, "M.IDFAKHEAD"), Faktura(kFakturaWydania));

  kanal->Clear();
  watek->ImportujMagDetail();
  ASSERT_FALSE(watek->Przerwany());
  // Its lines, sent with document -1, found their document and are unchanged.
  EXPECT_THAT(Szczegoly("MD STA: \"" + std::to_string(Pozycja(wydanie, 1)) + "\""),
              testing::SizeIs(1));
  EXPECT_EQ(Liczba("MAGDETAIL WHERE IDDOKUMENTUMAG = " + idWydania), std::to_string(liniiWydania));
  EXPECT_EQ(Liczniki().at("Nowych"), 0);
}

// Removing an invoice leaves its warehouse documents and their lines,
// detached; the next import brings the invoice back and links them again.
TEST_F(DokumentyMagazynoweTest, ARemovedInvoiceLeavesItsDocumentsDetached) {
  PoNaglowkach(Magazynowe());
  ObieFazy();
  const int wydanie = Dokument(kWydanieDoFaktury);
  const std::string idWydania = Naglowek(wydanie, "M.ID");
  solvo->Execute({"EXECUTE PROCEDURE USUNFAKTURE " + Faktura(kFakturaWydania)});
  EXPECT_EQ(Faktura(kFakturaWydania), "");
  EXPECT_EQ(Naglowek(wydanie, "COALESCE(M.IDFAKHEAD, -1)"), "-1");
  EXPECT_EQ(Liczba("MAGDETAIL WHERE IDDOKUMENTUMAG = " + idWydania), "2");

  PoNaglowkach(Magazynowe());
  watek->ImportujMagHead();
  ASSERT_FALSE(watek->Przerwany());
  EXPECT_THAT(Wiersze("MH AKT2: ", NumerDokumentu(wydanie)), testing::SizeIs(1));
  EXPECT_EQ(Naglowek(wydanie, "M.ID"), idWydania);
  EXPECT_EQ(Naglowek(wydanie, "M.IDFAKHEAD"), Faktura(kFakturaWydania));
}

TEST_F(DokumentyMagazynoweTest, NothingHappensWithWarehouseDocumentsOff) {
  TOpcjeGImp o = Magazynowe();
  o.ImportMagazynowych = false;
  Przygotuj(o);
  EXPECT_TRUE(watek->TypyMagazynowe.empty());
  watek->ImportujMagHead();
  watek->ImportujMagDetail();
  EXPECT_TRUE(kanal->Messages().empty());
  EXPECT_TRUE(watek->BuforLogu.empty());
  EXPECT_FALSE(dmzq->Transaction.Active());
  EXPECT_EQ(Liczba("MAGHEAD"), "0");
}

TEST_F(DokumentyMagazynoweTest, AnErrorInTheHeadersRollsBackReportsTheDocumentAndStops) {
  solvo->Execute({"CREATE EXCEPTION E_MAGAZYN_TESTU 'Dokument odrzucony przez test'",
                  "CREATE TRIGGER MAGAZYN_TESTU FOR MAGHEAD BEFORE INSERT AS BEGIN "
                  "IF (NEW.DOKUMENTMOPIS = 'WZ-DOST/77') THEN EXCEPTION E_MAGAZYN_TESTU; END"});
  Przygotuj(Magazynowe(false));
  watek->ImportujMagHead();
  const int przyjecie = Dokument(kPrzyjecieBezFaktury);
  OczekujPrzerwania("^Wyjątek\\(1\\): -836 - [^]*$", "Dokument odrzucony przez test",
                    NumerDokumentu(przyjecie) + " " + std::to_string(przyjecie));
  EXPECT_THAT(Linie(), Not(Contains(StartsWith("  Nowych: "))));
  Zatwierdz();
  EXPECT_EQ(Naglowek(przyjecie, "COUNT(*)"), "0");
}

TEST_F(DokumentyMagazynoweTest, AnErrorInTheLinesRollsBackReportsTheLineAndStops) {
  solvo->Execute({"CREATE EXCEPTION E_POZYCJA_TESTU 'Pozycja odrzucona przez test'",
                  "CREATE TRIGGER POZYCJA_TESTU FOR MAGDETAIL BEFORE INSERT AS BEGIN "
                  "IF (NEW.WARTOSCRABAT = 1) THEN EXCEPTION E_POZYCJA_TESTU; END"});
  Przygotuj(Magazynowe(false));
  watek->ImportujMagHead();
  ASSERT_FALSE(watek->Przerwany());
  watek->ImportujMagDetail();
  const int przyjecie = Dokument(kPrzyjecieBezFaktury);
  OczekujPrzerwania("^Wyjątek: -836 - [^]*$", "Pozycja odrzucona przez test",
                    NumerDokumentu(przyjecie) + " 1 " + std::to_string(Pozycja(przyjecie, 1)));
}

// A payer whose import fails ends the document's row and the pass: nothing
// is sent for it, and nothing of the pass stays.
TEST_F(DokumentyMagazynoweTest, APayerThatFailsEndsTheRowAndThePass) {
  solvo->Execute({"CREATE EXCEPTION E_KLIENT_TESTU 'klient zablokowany w teście'",
                  "CREATE TRIGGER KLIENT_TESTU FOR KONTRAHENT BEFORE INSERT AS BEGIN "
                  "EXCEPTION E_KLIENT_TESTU; END"});
  Przygotuj(Magazynowe(false));
  // The first document whose payer Subiekt GT has, and those before it.
  const std::string pierwszy =
      TekstZrodla("SELECT MIN(DOK.dok_id) " +
                  Dokumenty(" AND DOK.dok_platnikid IN (SELECT kh_id FROM dbo.kh__kontrahent)"));
  const int przed = LiczbaZrodla("SELECT COUNT(*) " + Dokumenty(" AND DOK.dok_id < " + pierwszy));
  watek->ImportujMagHead();
  EXPECT_TRUE(watek->Przerwany());
  const auto bledy = kanal->Texts(WM_BLAD);
  ASSERT_EQ(bledy.size(), 1u);
  EXPECT_THAT(bledy[0], StartsWith("KH Wyjątek: -836 - "));
  EXPECT_EQ(Szczegoly("MH ").size(), static_cast<std::size_t>(przed));
  EXPECT_THAT(Linie(), Not(Contains(StartsWith("  Nowych: "))));
  Zatwierdz();
  EXPECT_EQ(Liczba("MAGHEAD"), "0");
}

// --- Against a recorder in place of the procedure -----------------------------

// The inputs of SP_IMPORTUJMAGHEAD in their declared order, after
// OIDDOKUMENTUMAG and OAKCJA.
constexpr TParametr kParametryMH[] = {
    {"AIDSYSTEM", 'I'},
    {"AIDTABELIKONTRAHENT", 'I'},
    {"AIDTABELIKONTRAHENTZEW", 'I'},
    {"AIDKONTRAHENTZEW", 'T'},
    {"AIDKONTRAHENTA", 'I'},
    {"AIDTABELIDOKUMENTYMAG", 'I'},
    {"AIDTABELIDOKUMENTYMAGZEW", 'I'},
    {"AIDDOKUMENTYMAGZEW", 'T'},
    {"AIDKOREKTYZWEW", 'T'},
    {"ANUMERDOKZEW", 'T'},
    {"AWERSJAZRODLA", 'I'},
    {"AIDMAGAZYN", 'I'},
    {"AIDMAGAZYN_DOCELOWY", 'I'},
    {"AIDTYPU", 'I'},
    {"AIDTABELIFAKHEAD", 'I'},
    {"AIDTABELIFAKHEADZEW", 'I'},
    {"AFAKHEADZEW", 'T'},
    {"AIDFAKHEAD", 'I'},
    {"ANUMER", 'I'},
    {"ANUMER_STR", 'T'},
    {"ADATADOKUMENTU", 'D'},
    {"AIDOPERATORA", 'I'},
    {"AIDPRACOWNIKA", 'I'},
    {"ANETTO", 'F'},
    {"AVAT", 'F'},
    {"AUWAGI", 'B'},
    {"ADODATKOWE", 'B'},
    {"AIDKONFIMPORT", 'I'},
    {"AOPCJE", 'I'},
    {"ASUFIX", 'T'},
    {"AIDETAPU", 'I'},
    {"ADOKUMENTMOPIS", 'T'},
    {"ANUMERDOKZEWHANDL", 'T'},
};

// The document issued for this run's invoice, with blanks around its
// number, remarks and original number, every input at its position; the
// one for an invoice outside the run sends its invoice's source id only.
TEST_F(DokumentyMagazynoweTest, EveryHeaderParameterIsSentByItsPosition) {
  std::string nazwy = "OIDDOKUMENTUMAG,OAKCJA";
  for (const TParametr& p : kParametryMH) nazwy += std::string(",") + p.nazwa;
  EXPECT_EQ(testing_support::ParametryProcedury(*solvo, "SP_IMPORTUJMAGHEAD"), nazwy);

  const int wydanie = Dokument(kWydanieDoFaktury);
  const int sprzedOkresu = Dokument(kWydanieSprzedOkresu);
  const std::string numer = NumerDokumentu(wydanie);
  const SondaProcedury sonda{kParametryMH, "SONDA_MH", 2};
  const SondaProcedury drugi{kParametryMH, "SONDA_MH2", 2};
  solvo->Execute({sonda.Tabela(), drugi.Tabela(),
                  "CREATE OR ALTER PROCEDURE SP_IMPORTUJMAGHEAD (" + sonda.Wejscia() +
                      ") RETURNS (OIDDOKUMENTUMAG INTEGER, OAKCJA INTEGER) AS BEGIN "
                      "IF (AIDDOKUMENTYMAGZEW = '" +
                      std::to_string(wydanie) + "') THEN BEGIN " + sonda.Zapisy() +
                      "END IF (AIDDOKUMENTYMAGZEW = '" + std::to_string(sprzedOkresu) +
                      "') THEN BEGIN " + drugi.Zapisy() +
                      "END OIDDOKUMENTUMAG = 1000 + CAST(AIDDOKUMENTYMAGZEW AS INTEGER); "
                      "OAKCJA = 0; END"});
  subiekt->Execute(
      "UPDATE dbo.dok__dokument SET dok_nrpelny = ' ' || dok_nrpelny || ' ', "
      "dok_uwagi = ' Wydanie  do faktury ', dok_nrpelnyoryg = ' ORYG 1 ' "
      "WHERE dok_id = " +
      std::to_string(wydanie));
  TOpcjeGImp o = Magazynowe();
  o.WersjaZrodla = 1;
  o.IdKonfImport = 5;
  PoNaglowkach(o);
  watek->ImportujMagHead();
  ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  Zatwierdz();

  std::int32_t idFaktury = -1;
  ASSERT_TRUE(watek->Cache.Znajdz(TImportCache::kFakHead, kFakturaWydania, idFaktury));
  std::int32_t magazyn = -1;
  ASSERT_TRUE(watek->Cache.Znajdz(TImportCache::kMagazyny, 1, magazyn));
  const std::string klient = KolumnaPowiazanego("KONTRAHENT", "K", 25, 4, "K.ID");
  const std::map<int, std::string> teksty = {
      {5, "4"},
      {9, std::to_string(wydanie)},
      {10, ""},
      {11, numer},
      {18, std::to_string(kFakturaWydania)},
      {21, numer.substr(3)},
      {27, " Wydanie  do faktury "},
      {28, ""},
      {31, "WZ"},
      {33, " ORYG 1 "},
      {34, ""},
  };
  // Numbers times 100; dates as 1 when sent.
  const std::map<int, int> liczby = {
      {2, 500},
      {3, 2500},
      {4, 2500},
      {6, std::stoi(klient) * 100},
      {7, 7900},
      {8, 7900},
      {12, 100},
      {13, magazyn * 100},
      {14, -100},
      {15, 0},
      {16, 400},
      {17, 400},
      {19, idFaktury * 100},
      {20, std::stoi(numer.substr(3)) * 100},
      {22, 100},
      {23, -100},
      {24, -100},
      {25, 3063},
      {26, 705},
      {29, 500},
      {30, 0},
      {32, -100},
  };
  sonda.Sprawdz(*solvo, teksty, liczby, "ROUND(LICZBA * 100)");

  const auto wartosc = [&](int nr, const char* kolumna) {
    return Zapisane("SONDA_MH2", nr, kolumna);
  };
  const std::string numerSprzedOkresu = NumerDokumentu(sprzedOkresu);
  EXPECT_EQ(wartosc(18, "TEKST"),
            TekstZrodla("SELECT dok_dodokid FROM dbo.dok__dokument WHERE dok_id = " +
                        std::to_string(sprzedOkresu)));
  EXPECT_EQ(wartosc(19, "CAST(LICZBA AS INTEGER)"), "-1");
  EXPECT_EQ(wartosc(21, "TEKST"), numerSprzedOkresu.substr(3));
  EXPECT_EQ(wartosc(31, "TEKST"), "WZ");
}

// The inputs of SP_IMPORTUJMAGDETAIL in their declared order, after OAKCJA
// and OIDMAGDETAIL.
constexpr TParametr kParametryMD[] = {
    {"AIDSYSTEM", 'I'},
    {"AIDTABELIDOKUMENTYMAG", 'I'},
    {"AIDTABELIDOKUMENTYMAGZEW", 'I'},
    {"AIDDOKUMENTYMAGZEW", 'T'},
    {"AIDDOKUMENTYMAG", 'I'},
    {"ANUMERDOKZEW", 'T'},
    {"AWERSJAZRODLA", 'I'},
    {"AIDTABELIFAKDETAIL", 'I'},
    {"AIDTABELIFAKDETAILZEW", 'I'},
    {"AFAKDETAILZEW", 'T'},
    {"AIDFAKDETAIL", 'I'},
    {"AIDTABELIMAGDETAIL", 'I'},
    {"AIDTABELIMAGDETAILZEW", 'I'},
    {"AMAGDETAILZEW", 'T'},
    {"AMAGDETAILKOREKTY", 'T'},
    {"AIDTABELITOWARY", 'I'},
    {"AIDTABELITOWARYZEW", 'I'},
    {"AIDTOWARUZEW", 'T'},
    {"ALP", 'I'},
    {"AIDTOWARU", 'I'},
    {"AIDJM", 'I'},
    {"AJM", 'T'},
    {"AILOSC", 'F'},
    {"AILOSCWYDANO", 'F'},
    {"AILOSCZAREZERWOWANO", 'F'},
    {"ACENANETTO", 'F'},
    {"AWARTOSCNETTO", 'F'},
    {"AWARTOSCRABAT", 'F'},
    {"AWARTOSCVAT", 'F'},
    {"AUWAGI", 'B'},
    {"ADODATKOWE", 'B'},
    {"AOPCJE", 'I'},
};

// The discounted line of a document Solvo answered with its second kind of
// update, with blanks around its unit and remarks: every input at its
// position, the document as -1; the line without product sends none.
TEST_F(DokumentyMagazynoweTest, EveryLineParameterIsSentByItsPosition) {
  std::string nazwy = "OAKCJA,OIDMAGDETAIL";
  for (const TParametr& p : kParametryMD) nazwy += std::string(",") + p.nazwa;
  EXPECT_EQ(testing_support::ParametryProcedury(*solvo, "SP_IMPORTUJMAGDETAIL"), nazwy);

  const int wydanie = Dokument(kWydanieDoFaktury);
  const int linia = Pozycja(wydanie, 1);
  const int bezTowaru = Pozycja(wydanie, 3);
  subiekt->Execute(
      "UPDATE dbo.dok_pozycja SET ob_jm = ' szt. ', ob_opis = '  Wydanie z rabatem. ' "
      "WHERE ob_id = " +
      std::to_string(linia));
  // Imported without its invoice first, the document moves to it next.
  Przygotuj(Magazynowe(false));
  watek->ImportujMagHead();
  ASSERT_FALSE(watek->Przerwany());
  Zatwierdz();

  const SondaProcedury sonda{kParametryMD, "SONDA_MD", 2};
  const SondaProcedury drugi{kParametryMD, "SONDA_MD2", 2};
  solvo->Execute({sonda.Tabela(), drugi.Tabela(),
                  "CREATE OR ALTER PROCEDURE SP_IMPORTUJMAGDETAIL (" + sonda.Wejscia() +
                      ") RETURNS (OAKCJA INTEGER, OIDMAGDETAIL INTEGER) AS BEGIN "
                      "IF (AMAGDETAILZEW = '" +
                      std::to_string(linia) + "') THEN BEGIN " + sonda.Zapisy() +
                      "END IF (AMAGDETAILZEW = '" + std::to_string(bezTowaru) + "') THEN BEGIN " +
                      drugi.Zapisy() + "END OAKCJA = 0; OIDMAGDETAIL = 1; END"});
  PoNaglowkach(Magazynowe(true));
  ObieFazy();
  ASSERT_THAT(Szczegoly("MH AKT2: \"" + NumerDokumentu(wydanie) + "\""), testing::SizeIs(1));
  Zatwierdz();

  const std::string towar = KolumnaPowiazanego("TOWARY", "T", 42, 2, "T.ID");
  const std::map<int, std::string> teksty = {
      {5, std::to_string(wydanie)},
      {7, ""},
      {11, ""},
      {15, std::to_string(linia)},
      {16, ""},
      {19, "2"},
      {23, "SZT."},
      {31, "Wydanie z rabatem."},
      {32, ""},
  };
  // Numbers times 100.
  const std::map<int, int> liczby = {
      {2, 500},   {3, 7900},
      {4, 7900},  {6, -100},
      {8, 100},   {9, 300},
      {10, 300},  {12, -100},
      {13, 8000}, {14, 8000},
      {17, 4200}, {18, 4200},
      {20, 100},  {21, std::stoi(towar) * 100},
      {22, -100}, {24, 300},
      {25, 0},    {26, 0},
      {27, 850},  {28, 2550},
      {29, -450}, {30, 587},
      {33, 0},
  };
  sonda.Sprawdz(*solvo, teksty, liczby, "ROUND(LICZBA * 100)");

  const auto wartosc = [&](int nr, const char* kolumna) {
    return Zapisane("SONDA_MD2", nr, kolumna);
  };
  EXPECT_EQ(wartosc(19, "TEKST"), "");
  EXPECT_EQ(wartosc(21, "CAST(LICZBA AS INTEGER)"), "-1");
  EXPECT_EQ(wartosc(23, "TEKST"), "USŁ.");
}

}  // namespace
