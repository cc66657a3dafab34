// The source's limits read from the environment: one number sets both the
// silence and the login limit; anything that is not a limit leaves the
// defaults, never a limit the link guard cannot reckon with.
#include "subiektgt/cisza_zrodla.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(CiszaZrodlaTest, OneNumberSetsBothLimitsAnythingElseLeavesTheDefaults) {
  struct Przypadek {
    const char* zmienna;
    std::chrono::seconds cisza;
    std::chrono::seconds logowanie;
  };
  const Przypadek przypadki[] = {
      {nullptr, 300s, 30s},
      {"10", 10s, 10s},
      {"604800", 168h, 168h},
      {"0", 300s, 30s},
      {" 10", 300s, 30s},
      {"+10", 300s, 30s},
      {"99999999999999999999", 300s, 30s},
  };
  for (const Przypadek& p : przypadki) {
    const TLimityZrodla limity = LimityZrodla(p.zmienna);
    EXPECT_EQ(limity.cisza, p.cisza) << (p.zmienna ? p.zmienna : "(unset)");
    EXPECT_EQ(limity.logowanie, p.logowanie) << (p.zmienna ? p.zmienna : "(unset)");
  }
}

}  // namespace
