// What the two order phases share: the order's state and the filter of
// their queries. Both phases read the same documents: the run's order
// types, the selected warehouses and the analysis window as :LastImport.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "importcore/parametry_procedury.h"

// The order's state in Solvo from DOK_STATUS and the bits of DOK_STATUSEX;
// the first rule that holds wins: status 8 → 4; bit 4 → 4; bit 0 or 3 → 1;
// bit 2 → 4; otherwise 0.
std::int32_t UstalStanZamowienia(std::int32_t dokStatus, std::int32_t dokStatusEx);

// The conditions both order queries add to their WHERE: the order types,
// the selected warehouses (when there are any) and the analysis start as
// :LastImport; each ends with a blank and CR LF.
std::string FiltrZamowien(const std::vector<int>& typyZamowien,
                          const std::vector<std::int32_t>& wybraneMagazyny);

// The context of the order procedures' calls: no setting of the run, as
// none of their inputs takes one.
const TKontekstWywolania& KontekstZamowien();
