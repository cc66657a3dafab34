/*
 * Reads the source's silence and login limits, where one valid value of
 * SUBIEKTGT_IMPORT_CZAS_ODPOWIEDZI_ZRODLA replaces both defaults.
 */
#include "subiektgt/cisza_zrodla.h"

#include <cstdlib>

#include "platform/time/limit_seconds.h"

TLimityZrodla LimityZrodla(const char* zmienna) {
  TLimityZrodla limity;
  if (const auto sekundy = dt::LimitSeconds(zmienna)) limity.cisza = limity.logowanie = *sekundy;
  return limity;
}

TLimityZrodla LimityZrodla() {
  return LimityZrodla(std::getenv("SUBIEKTGT_IMPORT_CZAS_ODPOWIEDZI_ZRODLA"));
}
