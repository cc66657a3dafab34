/*
 * Small helpers for the document phases: type lookups, rounding, the text of the invoice filter,
 * and the analysis start in its logged form.
 */
#include "subiektgt/dokumenty.h"

#include <cmath>

#include "platform/time/formats.h"

std::string SkrotTypu(int dokTyp) {
  for (const TSkrotTypu& s : SkrotyTypow) {
    if (s.DOK_TYP == dokTyp) return s.skrot;
  }
  return "";
}

int TypFaktury(int dokTyp) { return dokTyp == 1 || dokTyp == 3 || dokTyp == 5 ? 1 : 2; }

bool JestKorekta(int dokTyp) { return dokTyp == 5 || dokTyp == 6; }

std::string FiltrFaktur(const std::vector<int>& typyFaktur,
                        const std::vector<std::int32_t>& wybraneMagazyny,
                        std::int32_t najwyzszyIdFaktury) {
  // The last condition names :LastImport, so every query that uses this filter must bind that
  // parameter before it is opened.
  std::string filtr = "AND DOK.DOK_TYP IN (" + Lista(typyFaktur) + ") \r\n";
  if (!wybraneMagazyny.empty())
    filtr += "AND DOK.DOK_MAGID IN (" + Lista(wybraneMagazyny) + ") \r\n";
  if (najwyzszyIdFaktury > 0)
    filtr += " AND DOK.DOK_ID <= " + std::to_string(najwyzszyIdFaktury) + "\r\n";
  filtr += "AND DOK.DOK_DATAWYST >= :LastImport \r\n";
  return filtr;
}

// In the default rounding mode nearbyint sends halves to even: 0.125 scales to 12.5, rounds to 12,
// and gives 0.12.
double R2(double x) { return std::nearbyint(x * 100) / 100; }

std::int32_t Zaokraglij(double x) { return static_cast<std::int32_t>(std::nearbyint(x)); }

std::string DataICzasAnalizy(dt::DateTime poczatek) {
  return formats::DateToStr(poczatek) + " " + formats::TimeToStr(poczatek);
}
