// Warehouse documents: the goods received (PZ) and issued (WZ) of Subiekt GT
// in the analysis window go to SP_IMPORTUJMAGHEAD with their customer, their
// warehouse and the invoice they belong to, and are cached for their lines
// (TThSubiektImp::ImportujMagHead; the lines in pozycje_magazynowe.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "importcore/opcje_gimp.h"
#include "importcore/parametry_procedury.h"
#include "platform/firebird/stored_proc.h"
#include "platform/time/datetime.h"

// One document's inputs of SP_IMPORTUJMAGHEAD; a field is named by the
// parameter it feeds.
struct TMagHead {
  std::string AIDKONTRAHENTZEW;
  std::int32_t AIDKONTRAHENTA = -1;
  std::string AIDDOKUMENTYMAGZEW;
  std::string AIDKOREKTYZWEW;
  std::string ANUMERDOKZEW;
  std::string ANUMERDOKZEWHANDL;
  std::string ASUFIX;
  std::string ANUMER_STR;
  std::int32_t AIDMAGAZYN = -1;
  std::int32_t AIDMAGAZYN_DOCELOWY = -1;
  std::int32_t AIDTYPU = -1;
  std::int32_t ANUMER = -1;
  std::int32_t AIDETAPU = -1;
  std::string AFAKHEADZEW;
  std::int32_t AIDFAKHEAD = -1;
  dt::DateTime ADATADOKUMENTU = 0;
  std::int32_t AIDOPERATORA = -1;
  std::int32_t AIDPRACOWNIKA = -1;
  double ANETTO = 0;
  double AVAT = 0;
  std::string ADOKUMENTMOPIS;
  std::string AUWAGI;
  std::string ADODATKOWE;
};

// Resets the record to its starting values: the defaults above, the date now.
void PrzygotujMagHead(TMagHead& magHead);

// The filter of both warehouse queries: the warehouse document types, the
// selected warehouses (when there are any) and the analysis start as
// :LastImport; no bound on the document id.
std::string FiltrMagazynowych(const std::vector<int>& typyMagazynowe,
                              const std::vector<std::int32_t>& wybraneMagazyny);

// The headers' statement around `filtr`.
std::string ZapytanieMagHead(const std::string& filtr);

// Solvo's kind of a warehouse document: 3 for a receipt (type 10), 0 for an
// issue (type 11); -1 for any other type.
std::int32_t TypMagazynowego(int dokTyp);

// The full number without its type's abbreviation: when `numer` (trimmed),
// upper-cased, starts with `sufix` upper-cased and a blank, what follows
// them, at most 30 characters; otherwise `numer` whole.
std::string NumerBezPrzedrostka(const std::string& numer, const std::string& sufix);

// SP_IMPORTUJMAGHEAD as the importer calls it: its outputs and its inputs' table.
extern const TOpisProcedury<TMagHead> kProceduraMagHead;

// Sends one document: every input of SP_IMPORTUJMAGHEAD by position. Stores
// OIDDOKUMENTUMAG in `idSolvo` and returns OAKCJA. Starts and commits
// nothing; database errors pass through.
int ZapiszMagHead(fb::StoredProc& IBSPMH, int idSystemu, const TOpcjeGImp& opcje,
                  std::int32_t& idSolvo, const TMagHead& magHead);
