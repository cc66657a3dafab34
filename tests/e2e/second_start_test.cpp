// A second START in one importer process, after a whole run: a
// configuration without a row must fail the way it fails as the first START
// does, with nothing of the earlier row's settings or lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "importcore/komunikaty_okna.h"
#include "tests/support/scripted_host.h"
#include "tests/support/solvo_test_db.h"
#include "tests/support/subiekt_test_db.h"

namespace {

using testing_support::ScriptedHost;
using testing_support::SolvoTestDb;
using testing_support::SubiektTestDb;

constexpr int kSesja = 3;

TEST(SecondStartTest, ConfigurationWithoutARowIsStartErrorOneAfterARunToo) {
  const auto solvo = SolvoTestDb::Create("SecondStart");
  const auto subiekt = SubiektTestDb::Create("drugi_start");
  // Warehouses only, with the detailed log.
  solvo->Execute(
      {"INSERT INTO KONFIMPORT (IDKONFIMPORT, IDODDZIALU, IDOPERATORA, SERWER, LOGIN, HASLO, "
       "OPCJE, OPCJEIMPORTU, OPCJEAKTUALIZACJI, KATALOG1, OKRESANALIZY, WERSJAZRODLA) VALUES "
       "(5, 1, 1, '" +
       subiekt->Dsn() + "', 'subiekt', 'subiekt', 1, 0, 0, '" + solvo->Directory() +
       "/log/', 12, 1)"});
  // Debug mode: the importer does not close itself between the two runs.
  ScriptedHost host(solvo->Directory() + "/run", solvo->ConnectString(),
                    ScriptedHost::Mode::kDebug);

  ASSERT_TRUE(host.Send(WM_INI, kSesja, 5));
  const auto pierwsza = host.Start(550);
  ASSERT_TRUE(pierwsza.has_value());
  ASSERT_GT(*pierwsza, 0);
  ASSERT_TRUE(host.WaitFor("WM_IMPORT_KONIEC"));
  ASSERT_EQ(host.Named("WM_IMPORT_KONIEC")[0].wParam, 0);
  const std::size_t liniePierwszej = host.LogLines().size();
  ASSERT_TRUE(host.Send(WM_TERMINATED).has_value());

  ASSERT_TRUE(host.Send(WM_INI, kSesja, 77));
  EXPECT_EQ(host.Start(550), 0);  // no lock, not the earlier one's id
  ASSERT_TRUE(host.WaitFor("WM_IMPORT_KONIEC", 2));
  EXPECT_EQ(host.Named("WM_IMPORT_KONIEC")[1].wParam, 1);
  const std::vector<std::string> linie = host.LogLines();
  ASSERT_GE(linie.size(), liniePierwszej + 2);
  // The connection step failed for want of a row, as with no earlier run.
  EXPECT_EQ(linie[liniePierwszej], "Występił problem z połączenie z bazą Subiekt'a ()");
  EXPECT_EQ(linie[liniePierwszej + 1], " ");
  EXPECT_NE(std::find(linie.begin() + static_cast<std::ptrdiff_t>(liniePierwszej), linie.end(),
                      "IMPORT PRZERWANY!"),
            linie.end());
  EXPECT_EQ(solvo->Scalar("SELECT COUNT(*) FROM BLOKADY WHERE IDOBIEKTU = 77"), "0");

  ASSERT_TRUE(host.Send(WM_TERMINATED).has_value());
  ASSERT_TRUE(host.Send(WM_KONIEC).has_value());
  const host::ExitStatus status = host.WaitForExit();
  EXPECT_EQ(status.signal, 0) << status.Describe();
}

}  // namespace
