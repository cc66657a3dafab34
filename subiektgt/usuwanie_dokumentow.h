// Removal of deleted documents: the invoices and orders this import brought
// into Solvo that Subiekt GT no longer has in the same form (deleted there,
// moved to another month, to a warehouse not selected, to a type not
// imported) are deleted from Solvo, month by month over the whole period
// Subiekt GT covers, and outside that period at once
// (TThSubiektImp::UsunFaktury, TThSubiektImp::UsunZamowienia). One driver
// serves both kinds; a TOpisUsuwania holds what differs between them.
#pragma once

#include <string>
#include <vector>

#include "importcore/opcje_gimp.h"
#include "subiektgt/dm_import_subiekt.h"
#include "subiektgt/th_subiekt_imp.h"
#include "subiektgt/usuwanie.h"
#include "targetdb/dm_zq.h"

struct TOpisUsuwania {
  // Runs when either option is on; the second may be null.
  bool TOpcjeGImp::*warunek;
  bool TOpcjeGImp::*warunekLub;
  // The source query and the run's document types it reads.
  odbc::Query TDMImportSubiekt::*zapytanie;
  std::vector<int> TThSubiektImp::*typy;
  const char* liniaStartu;
  const char* liniaWszystkich;
  // The Solvo records of the branch and the source, every one of them;
  // the conditions added for one month and for outside the period.
  const char* szablon;
  const char* warunekMiesiaca;
  const char* warunekPoza;
  // The deletion of one record.
  fb::StoredProc TDMZQ::*procedura;
  const TOpisProcedury<TUsuwany>* wywolanie;
  // The detailed log's tag of a deletion and the openings of the errors of a
  // month and of the outside step.
  const char* znacznik;
  const char* bladMiesiaca;
  const char* bladPoza;
};

extern const TOpisUsuwania kUsuwanieFaktur;
extern const TOpisUsuwania kUsuwanieZamowien;

// The period of the documents of these types: their first and last issue
// date, as the lines of the source query.
std::vector<std::string> ZapytanieOkresu(const std::vector<int>& typy);
// The ids of the documents of these types issued in one month, from the
// selected warehouses when there are any.
std::vector<std::string> ZapytanieMiesiaca(const std::vector<int>& typy,
                                           const std::vector<std::int32_t>& wybraneMagazyny,
                                           int rok, int miesiac);
// The Solvo query of one month: the template with the month's conditions.
std::string SzablonMiesiaca(const TOpisUsuwania& opis);
// The Solvo query of the records dated outside the period, blanks around it
// removed.
std::string ZapytaniePoza(const TOpisUsuwania& opis);
// "2024.03": the year as it is, the month in two digits.
std::string RokMiesiac(int rok, int miesiac);
