// Removal of deleted payments (TThSubiektImp::UsunWplaty): the queries of
// its one pass over the analysis window.
#pragma once

#include <string>
#include <vector>

// The settlements Subiekt GT has from :DATAOD on, as the lines of the
// source query.
std::vector<std::string> ZapytanieRozliczen();
// The payments of this source Solvo holds from :DATAOD on, with their
// source ids.
extern const char* const kWplatySolvo;
