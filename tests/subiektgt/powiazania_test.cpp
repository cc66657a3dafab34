// The import links of the reference Solvo database: one link per source
// record, so that a second one is refused whoever stores it, two runs racing
// for the same record included; the two sides of a mutual settlement are two
// records, and a whole pass and its rerun store each link once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "importcore/komunikaty_okna.h"
#include "platform/firebird/error.h"
#include "tests/support/document_fixture.h"
#include "tests/support/separate_run.h"

namespace {

using ::testing::HasSubstr;
using testing_support::DocumentPhaseTest;
using testing_support::SeparateRun;

// A link as IMPEKSP keys it, with the branch that is not part of the key.
struct Powiazanie {
  int system;
  int tabela;
  std::string idOut;
  int wersja;
  int strona;
  int oddzial;
};

class PowiazaniaTest : public DocumentPhaseTest {
 protected:
  // Stores the link of a record `idLicz`; the server's refusal, or "" when
  // it is stored.
  std::string Wstaw(const Powiazanie& p, int idLicz) {
    try {
      solvo->Execute(
          {"INSERT INTO IMPEKSP (IDIMPEKSP, IDLICZ, IDTABELI, IDOUT, IDSYSTEMOUT, "
           "WERSJAZRODLA, IDTABELIOUT, IDODDZIALU) VALUES (GEN_ID(IDIMPEKSP_ID, 1), " +
           std::to_string(idLicz) + ", " + std::to_string(p.tabela) + ", " + Sql(p.idOut) + ", " +
           std::to_string(p.system) + ", " + std::to_string(p.wersja) + ", " +
           std::to_string(p.strona) + ", " + std::to_string(p.oddzial) + ")"});
      return "";
    } catch (const fb::FirebirdError& e) {
      return e.what();
    }
  }
};

TEST_F(PowiazaniaTest, ASecondLinkOfTheSameSourceRecordIsRefused) {
  ASSERT_EQ(Wstaw({5, 42, "50", 1, 0, 1}, 900001), "");
  ASSERT_EQ(Wstaw({5, 5, "77", 1, 2, 1}, 900002), "");
  const struct {
    const char* opis;
    Powiazanie p;
    bool odrzucone;
  } przypadki[] = {
      {"the same product", {5, 42, "50", 1, 0, 1}, true},
      {"the same product for another branch", {5, 42, "50", 1, 0, 2}, true},
      {"the same side of a settlement", {5, 5, "77", 1, 2, 1}, true},
      {"another source version", {5, 42, "50", 2, 0, 1}, false},
      {"another source system", {6, 42, "50", 1, 0, 1}, false},
      {"another table", {5, 25, "50", 1, 0, 1}, false},
      {"another source id", {5, 42, "51", 1, 0, 1}, false},
      {"the other side of a mutual settlement", {5, 5, "77", 1, 3, 1}, false},
  };
  int id = 900100;
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    const std::string blad = Wstaw(p.p, ++id);
    if (p.odrzucone) {
      EXPECT_THAT(blad, HasSubstr("UNIQUE KEY"));
    } else {
      EXPECT_EQ(blad, "");
    }
  }
  EXPECT_EQ(Liczba("IMPEKSP"), "7");
}

// Two runs racing for a record that neither has seen: the second looks it
// up before the first has stored it, so both go on to add it. The later
// store is refused, and Solvo keeps the record once.
TEST_F(PowiazaniaTest, TwoRunsRacingForOneRecordStoreItOnce) {
  const struct {
    const char* tabela;
    int idTabeli;
    std::function<int(TThSubiektImp&)> importuj;
  } przypadki[] = {
      {"KONTRAHENT", 25, [](TThSubiektImp& w) { return w.ImportujKontrahentow(1); }},
      {"TOWARY", 42, [](TThSubiektImp& w) { return w.ImportujTowary(1); }},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.tabela);
    // The second run, on an attachment of its own.
    SeparateRun przebieg(*solvo, Ustawienia(), kOperacjaPelnyImport);
    TThSubiektImp& drugi = przebieg.Watek();
    TDMZQ& zq = przebieg.Zq();
    drugi.UstawCache();
    Nowy(Ustawienia());

    // A single import runs in its caller's transaction. The second run's
    // reads Solvo as it stood when it started, before the first run stored
    // the record: as if its lookup had come first.
    zq.Transaction.options = fb::TransactionOptions{};
    StartujTransakcje(zq.Transaction);
    const int pierwszy = p.importuj(*watek);
    Zatwierdz();
    ASSERT_GT(pierwszy, 0) << testing::PrintToString(kanal->Texts(WM_BLAD));
    EXPECT_EQ(p.importuj(drugi), -1);
    EXPECT_TRUE(drugi.Przerwany());
    EXPECT_THAT(testing::PrintToString(przebieg.Kanal().Texts(WM_BLAD)), HasSubstr("UNIQUE KEY"));
    WycofajTransakcje(zq.Transaction);

    EXPECT_EQ(Liczba("IMPEKSP WHERE IDTABELI = " + std::to_string(p.idTabeli) + " AND IDOUT = '1'"),
              "1");
    EXPECT_EQ(Liczba(p.tabela), "1");
  }
}

// The two sides of every mutual settlement keep a link each, with the side
// of their payment, through a whole pass and its rerun.
TEST_F(PowiazaniaTest, AWholePassAndItsRerunStoreEachLinkOnce) {
  for (int przebieg = 1; przebieg <= 2; ++przebieg) {
    SCOPED_TRACE(przebieg);
    PoNaglowkach(Ustawienia());
    watek->ImportujFakDetail(-1);
    watek->ImportujFakWplaty(-1);
    ASSERT_FALSE(watek->Przerwany()) << testing::PrintToString(kanal->Texts(WM_BLAD));
  }
  EXPECT_NE(Liczba("IMPEKSP WHERE IDTABELI = 5 AND IDTABELIOUT IN (2, 3)"), "0");
  EXPECT_EQ(Liczba("IMPEKSP I JOIN FAKWPLATY W ON W.ID = I.IDLICZ WHERE I.IDTABELI = 5 AND "
                   "I.IDTABELIOUT <> W.IDTABELIOUT"),
            "0");
  EXPECT_EQ(Liczba("IMPEKSP I WHERE I.IDTABELI = 5 AND NOT EXISTS (SELECT 1 FROM FAKWPLATY W "
                   "WHERE W.ID = I.IDLICZ)"),
            "0");
  // One link per record of every table the pass filled.
  EXPECT_EQ(Liczba("IMPEKSP"), solvo->Scalar("SELECT (SELECT COUNT(*) FROM FAKHEAD) + (SELECT "
                                             "COUNT(*) FROM FAKDETAIL) + (SELECT COUNT(*) FROM "
                                             "FAKWPLATY) + (SELECT COUNT(*) FROM KONTRAHENT) + "
                                             "(SELECT COUNT(*) FROM TOWARY) FROM RDB$DATABASE"));
}

}  // namespace
