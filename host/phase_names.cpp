/*
 * Maps the importer's phase codes to the Polish names shown for them, with nullptr for any other
 * code, which Display then shows as a number.
 */
#include "host/phase_names.h"

namespace host {

const char* PhaseName(std::int64_t code) {
  switch (code) {
    case 502:
      return "Towary";
    case 503:
      return "Kontrahenci";
    case 504:
      return "Kontakty";
    case 515:
      return "Nagłówki faktur";
    case 516:
      return "Pozycje faktur";
    case 517:
      return "Płatności";
    case 530:
      return "Usuwanie faktur i wpłat";
    case 528:
      return "Nagłówki zamówień";
    case 529:
      return "Pozycje zamówień";
    case 531:
      return "Usuwanie zamówień";
    case 532:
      return "Nagłówki dokumentów magazynowych";
    case 533:
      return "Pozycje dokumentów magazynowych";
    default:
      return nullptr;
  }
}

// 530 and 531 are the two codes whose names describe removals.
bool IsRemovalPhase(std::int64_t code) { return code == 530 || code == 531; }

}  // namespace host
