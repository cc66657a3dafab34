// What the document phases share: the document types' abbreviations and
// classes, the payment forms, and the filter of the invoice queries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "importcore/konwencje_importu.h"
#include "platform/time/datetime.h"

// A Subiekt GT document type (DOK_TYP) and its abbreviation.
struct TSkrotTypu {
  int DOK_TYP;
  const char* skrot;
};
inline constexpr TSkrotTypu SkrotyTypow[] = {
    {1, "FZ"},  {2, "FS"},  {3, "RZ"},  {4, "RS"},  {5, "KFZ"},
    {6, "KFS"}, {10, "PZ"}, {11, "WZ"}, {14, "ZW"}, {21, "PA"},
};
// The abbreviation of a type; empty for a type without one.
std::string SkrotTypu(int dokTyp);

// The payment forms by the number Solvo receives; the name travels beside it.
inline constexpr std::array<const char*, 10> FormyPlatnosci = {
    "",     "Gotówka", "Czek",       "Przelew",    "Kredyt",
    "Inne", "Karta",   "Kompensata", "Przedpłata", "Pobranie",
};
inline constexpr int kFormaGotowka = 1;
inline constexpr int kFormaPrzelew = 3;
inline constexpr int kFormaKredyt = 4;
inline constexpr int kFormaInne = 5;
inline constexpr int kFormaKarta = 6;
inline constexpr int kFormaKompensata = 7;

// 1 for the purchase types 1, 3 and 5; 2 for every other type.
int TypFaktury(int dokTyp);
// True for the corrections, types 5 and 6.
bool JestKorekta(int dokTyp);

// x to 2 decimal places, halves to even.
double R2(double x);
// x to an integer, halves to even.
std::int32_t Zaokraglij(double x);

// The conditions every invoice query adds to its WHERE: the document types,
// the selected warehouses (when there are any), the highest document id the
// header phase read (when above 0) and the analysis start as :LastImport.
std::string FiltrFaktur(const std::vector<int>& typyFaktur,
                        const std::vector<std::int32_t>& wybraneMagazyny,
                        std::int32_t najwyzszyIdFaktury);

// The analysis start as the document phases log it: the short date, a blank
// and the long time, the time shown also at midnight.
std::string DataICzasAnalizy(dt::DateTime poczatek);
