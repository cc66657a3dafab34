#include "targetdb/czas_odpowiedzi.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::chrono::milliseconds kDomyslnyCzasOdpowiedzi = std::chrono::minutes(10);
constexpr std::chrono::milliseconds kCzasNaAnulowanie = std::chrono::seconds(15);
// A week: longer is no limit anyone means, and it keeps the sum in range.
constexpr unsigned long kNajdluzej = 7UL * 24 * 3600;

}  // namespace

std::chrono::milliseconds CzasOdpowiedziSolvo(const char* zmienna) {
  if (zmienna == nullptr || *zmienna < '0' || *zmienna > '9') return kDomyslnyCzasOdpowiedzi;
  char* koniec = nullptr;
  const unsigned long sekundy = std::strtoul(zmienna, &koniec, 10);
  if (*koniec != '\0' || sekundy == 0 || sekundy > kNajdluzej) return kDomyslnyCzasOdpowiedzi;
  return std::chrono::seconds(sekundy);
}

std::chrono::milliseconds CzasOdpowiedziSolvo() {
  return CzasOdpowiedziSolvo(std::getenv("SUBIEKTGT_IMPORT_CZAS_ODPOWIEDZI_SOLVO"));
}

std::chrono::milliseconds CzasNaAnulowanie(std::chrono::milliseconds czasOdpowiedzi) {
  return std::min(kCzasNaAnulowanie, czasOdpowiedzi);
}
