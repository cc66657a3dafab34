// A time limit read as text: digits only, from one second to a week.
#include "platform/time/limit_seconds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;

// Each text goes to LimitSeconds; only plain digits from 1 to 604800 (7 × 86400) give a value, and
// every other case, even a too-long number, gives nullopt.
TEST(LimitSecondsTest, WholeSecondsFromOneToAWeekOrNothing) {
  struct Case {
    const char* text;
    std::optional<std::chrono::seconds> limit;
  };
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"1", 1s},
      {"3600", 1h},
      {"604800", 168h},
      {"604801", std::nullopt},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5s", std::nullopt},
      {"2.5", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  // The null case prints as (none), since a null char pointer cannot be streamed.
  for (const Case& c : cases)
    EXPECT_EQ(dt::LimitSeconds(c.text), c.limit) << (c.text ? c.text : "(none)");
}

}  // namespace
