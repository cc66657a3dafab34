// A fixture for the order phases: the document run with the order import
// on, the Solvo configuration entry the order procedures read their branch
// and source version from, and a look at the orders of the window.
#pragma once

#include <string>

#include "tests/support/document_fixture.h"

namespace testing_support {

class OrderPhaseTest : public DocumentPhaseTest {
 protected:
  void SetUp() override {
    DocumentPhaseTest::SetUp();
    // The configuration the default settings name (IdKonfImport 5).
    solvo->Execute(
        {"INSERT INTO KONFIMPORT (IDKONFIMPORT, IDODDZIALU, WERSJAZRODLA) VALUES (5, 1, 1)"});
  }

  // Orders on, with the sales invoices that realise them, over `okres`
  // months: 12 reads only orders that come as one row each, 18 the whole
  // history of the stand-in with its orders of two rows.
  TOpcjeGImp UstawieniaZamowien(int okres = 12) const {
    TOpcjeGImp o = Ustawienia(true, false, okres);
    o.ImportZamowien = true;
    return o;
  }

  // The same with the order headers imported after the invoice headers.
  void PoZamowieniach(const TOpcjeGImp& o) {
    PoNaglowkach(o);
    watek->ImportujZamHead();
    ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
    kanal->Clear();
    watek->BuforLogu.clear();
  }

  // The orders the phases read, of the selected warehouses and from the
  // first day of the month `okres` months back.
  std::string Zamowienia(int okres, const std::string& warunek = "") {
    return "FROM dbo.dok__dokument DOK WHERE DOK.dok_typ = 16 AND DOK.dok_magid IN (" +
           Lista(watek->WybraneMagazyny) +
           ") AND DOK.dok_datawyst >= date_trunc('month', now()) - interval '" +
           std::to_string(okres) + " months'" + warunek;
  }

  // A column of the Solvo order linked to a Subiekt GT order.
  std::string Zamowienie(int dokId, const std::string& kolumna) {
    return KolumnaPowiazanego("ZAMHEAD", "Z", 52, dokId, kolumna);
  }

  // The detailed-log lines about the order or line whose id is the
  // column `kolumna` (1: the first) of their text.
  std::vector<std::string> LinieO(const std::string& prefiks, int kolumna, int id) const {
    std::vector<std::string> wynik;
    const std::string szukany = "\"" + std::to_string(id) + "\"";
    for (const std::string& l : Szczegoly(prefiks)) {
      std::size_t poz = prefiks.size();
      for (int k = 1; k < kolumna && poz != std::string::npos; ++k) {
        poz = l.find("\" \"", poz);
        if (poz != std::string::npos) poz += 2;
      }
      if (poz != std::string::npos && l.compare(poz, szukany.size(), szukany) == 0)
        wynik.push_back(l);
    }
    return wynik;
  }
};

}  // namespace testing_support
