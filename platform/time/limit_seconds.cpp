#include "platform/time/limit_seconds.h"

#include <cstdlib>

namespace dt {

namespace {

constexpr unsigned long kWeek = 7UL * 24 * 3600;

}  // namespace

std::optional<std::chrono::seconds> LimitSeconds(const char* text) {
  // strtoul alone would also take leading blanks and signs.
  if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
  char* end = nullptr;
  const unsigned long seconds = std::strtoul(text, &end, 10);
  if (*end != '\0' || seconds == 0 || seconds > kWeek) return std::nullopt;
  return std::chrono::seconds(seconds);
}

}  // namespace dt
