// How many rows a whole pass sends in one round trip.
#pragma once

#include <cstddef>

// The most rows one round trip carries; a procedure whose inputs take much
// room gets fewer (fb::ProcedureBlock).
inline constexpr std::size_t kWierszyWBloku = 32;
// The bytes a text blob input may take in a block: a longer text goes in a
// call of its own.
inline constexpr unsigned kTekstWBloku = 512;

// The most rows per round trip for the pass about to start: kWierszyWBloku,
// unless the run's environment says otherwise:
//   SUBIEKTGT_IMPORT_JEDNO_WYWOLANIE=1   one call per row (the result is the
//                                        same; a check on the blocks)
//   SUBIEKTGT_IMPORT_WIERSZY_W_BLOKU=N   at most N rows (for measuring)
// 1 means one call per row.
std::size_t WierszyWBloku();
