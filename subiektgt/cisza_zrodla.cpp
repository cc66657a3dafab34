#include "subiektgt/cisza_zrodla.h"

#include <cstdlib>

TLimityZrodla LimityZrodla() {
  TLimityZrodla limity;
  const char* sekundy = std::getenv("SUBIEKTGT_IMPORT_CZAS_ODPOWIEDZI_ZRODLA");
  if (sekundy == nullptr) return limity;
  char* koniec = nullptr;
  const long n = std::strtol(sekundy, &koniec, 10);
  if (koniec == sekundy || *koniec != '\0' || n <= 0) return limity;
  limity.cisza = limity.logowanie = std::chrono::seconds(n);
  return limity;
}
