// The Solvo answer limit read from the environment: a whole number of
// seconds above 0, anything else the default; the cancel's own limit is
// never longer than the answer limit.
#include "targetdb/czas_odpowiedzi.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(CzasOdpowiedziTest, WholeSecondsAboveZeroOrTheDefault) {
  struct Przypadek {
    const char* zmienna;
    std::chrono::milliseconds czas;
  };
  const Przypadek przypadki[] = {
      {nullptr, 10min},
      {"", 10min},
      {"5", 5s},
      {"3600", 1h},
      {"0", 10min},
      {"-5", 10min},
      {" 5", 10min},
      {"5s", 10min},
      {"2.5", 10min},
      {"+5", 10min},
      {"604800", 168h},
      {"604801", 10min},
      {"99999999999999999999", 10min},
  };
  for (const Przypadek& p : przypadki)
    EXPECT_EQ(CzasOdpowiedziSolvo(p.zmienna), p.czas) << (p.zmienna ? p.zmienna : "(unset)");
}

TEST(CzasOdpowiedziTest, TheCancelWaitsFifteenSecondsAtMostAndNeverLongerThanAnAnswer) {
  EXPECT_EQ(CzasNaAnulowanie(10min), 15s);
  EXPECT_EQ(CzasNaAnulowanie(15s), 15s);
  EXPECT_EQ(CzasNaAnulowanie(2s), 2s);
}

}  // namespace
