// A time limit written as text, as a program reads one from its
// environment: a whole number of seconds.
#pragma once

#include <chrono>
#include <optional>

namespace dt {

// Digits only, above 0 and at most a week (longer is no limit anyone means,
// and it keeps the limit's later arithmetic in range); nullopt for anything
// else, and for no text at all.
std::optional<std::chrono::seconds> LimitSeconds(const char* text);

}  // namespace dt
