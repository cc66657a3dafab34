// Warehouse document lines: the lines of the documents the header phase
// read go to SP_IMPORTUJMAGDETAIL with their product, their discounted net
// price and their discount value (TThSubiektImp::ImportujMagDetail).
#pragma once

#include <cstdint>
#include <string>

#include "importcore/opcje_gimp.h"
#include "importcore/parametry_procedury.h"
#include "platform/firebird/stored_proc.h"

// One line's inputs of SP_IMPORTUJMAGDETAIL; a field is named by the
// parameter it feeds.
struct TMagDetail {
  std::int32_t AIDDOKUMENTYMAG = -1;
  std::string AIDDOKUMENTYMAGZEW;
  std::string AFAKDETAILZEW;
  std::int32_t AIDFAKDETAIL = -1;
  std::string AMAGDETAILZEW;
  std::string AMAGDETAILKOREKTY;
  std::int32_t ALP = -1;
  std::int32_t AIDTOWARU = -1;
  std::string AIDTOWARUZEW;
  std::int32_t AIDJM = -1;
  std::string AJM;
  double AILOSC = 0;
  double AILOSCWYDANO = 0;
  double AILOSCZAREZERWOWANO = 0;
  double ACENANETTO = 0;
  double AWARTOSCNETTO = 0;
  double AWARTOSCRABAT = 0;
  double AWARTOSCVAT = 0;
  std::string AUWAGI;
  std::string ADODATKOWE;
};

// Resets the record to its starting values.
void PrzygotujMagDetail(TMagDetail& magDetail);

// A line's net unit price after its discount, to 2 places, and the value
// the discount took: the net value less the undiscounted value (price ×
// quantity, to 2 places). Whatever the document's price kind, warehouse
// lines go by the net price.
struct TWartosciMagazynowe {
  double ACENANETTO = 0;
  double AWARTOSCRABAT = 0;
};
TWartosciMagazynowe WartosciPozycjiMagazynowej(double cenaNetto, double rabat, double ilosc,
                                               double wartoscNetto);

// The lines' statement around `filtr` (FiltrMagazynowych).
std::string ZapytanieMagDetail(const std::string& filtr);

// SP_IMPORTUJMAGDETAIL as the importer calls it: its outputs (outcome, then
// id) and its inputs' table.
extern const TOpisProcedury<TMagDetail> kProceduraMagDetail;

// Sends one line: every input of SP_IMPORTUJMAGDETAIL by position. Stores
// OIDMAGDETAIL in `idSolvo` and returns OAKCJA. Starts and commits nothing;
// database errors pass through.
int ZapiszMagDetail(fb::StoredProc& IBSPMD, int idSystemu, const TOpcjeGImp& opcje,
                    std::int32_t& idSolvo, const TMagDetail& magDetail);
