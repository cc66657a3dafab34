// Order lines: the lines of the orders the header phase read go to
// SP_IMPORTUJZAMDETAIL under their order, found in the cache's order list,
// with their products through the product phase, or as the one-off service
// (TThSubiektImp::ImportujZamDetail).
#pragma once

#include <cstdint>
#include <string>

#include "importcore/parametry_procedury.h"
#include "platform/firebird/stored_proc.h"

// One line's inputs of SP_IMPORTUJZAMDETAIL; a field is named by the
// parameter it feeds. The defaults are the starting values.
struct TZamDetail {
  std::int32_t AIDKONFIMPORT = -1;
  std::int32_t AIDTABELIZAMOWIENIA = 52;
  std::int32_t AIDTABELIZAMOWIENIAZEW = 52;
  std::int32_t AIDTABELITOWARY = 42;
  std::int32_t AIDTABELITOWARYZEW = 42;
  std::string AIDZAMOWIENIAZEW;
  std::int32_t AIDZAMOWIENIA = -1;
  std::string AIDTOWARUZEW;
  std::int32_t AIDTOWARU = -1;
  std::int32_t ALP = 0;
  double AILOSC = 0;
  double ACENANETTO = 0;
  std::int32_t AUSUNIETY = 0;
  std::int32_t AANULOWANY = 0;
  std::string AMODYFIKATOR;  // sent whole
  std::int32_t AIDZAMPRODHEAD = -1;
  std::int32_t ASTAN = -1;
  std::int32_t AEXXID = -1;
  std::int32_t ASYNC = 1;
  std::int32_t AARC = 0;
};

// The starting record: the defaults above.
TZamDetail PrzygotujZamDetail();

// SP_IMPORTUJZAMDETAIL as the importer calls it: its outputs and its inputs' table.
extern const TOpisProcedury<TZamDetail> kProceduraZamDetail;

// Sends one line: every input of SP_IMPORTUJZAMDETAIL by position, texts
// cut to their widths. Stores OID in `idSolvo` and returns OAKCJA. Starts
// and commits nothing; database errors pass through.
int ZapiszZamDetail(fb::StoredProc& IBSPZD, const TZamDetail& zamDetail, std::int32_t& idSolvo);
