// What the removals of records Subiekt GT no longer has share: the list of
// the source's ids, the two transactions of a unit, the Solvo deletion
// procedures as the importer calls them.
//
// The removals are not phases and do not run on the phase engine: they send
// no source row to Solvo. A unit reads the ids the source still has into a
// list, then walks the Solvo records an earlier import linked to the source
// and deletes those whose id the list lacks. The rows walked are the
// source's ids and Solvo's own records; a unit commits or takes back its two
// transactions together, a stop taking it back; the month passes count
// months, not rows; each unit words its errors itself. So each unit walks
// its rows itself, checking for a stop before every row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "importcore/parametry_procedury.h"
#include "platform/firebird/query.h"
#include "platform/firebird/transaction.h"

class TFppCS;
namespace odbc {
class Query;
}

// The ids a unit of removal read from Subiekt GT, as text: filled in the
// order they come, sorted once, then searched by halving, so that a long
// list costs one sort and a logarithmic search per Solvo record.
class TListaIdZrodla {
 public:
  void Wyczysc() {
    ids_.clear();
    posortowana_ = false;
  }
  void Dodaj(std::string id) {
    ids_.push_back(std::move(id));
    posortowana_ = false;
  }
  void Sortuj() {
    std::sort(ids_.begin(), ids_.end());
    posortowana_ = true;
  }
  // Only after Sortuj: an unsorted list cannot be halved.
  bool Zawiera(const std::string& id) const {
    return posortowana_ && std::binary_search(ids_.begin(), ids_.end(), id);
  }
  std::size_t Rozmiar() const { return ids_.size(); }

 private:
  std::vector<std::string> ids_;
  bool posortowana_ = false;
};

// Adds the first column of every row of the opened source query to `lista`,
// as text, until the rows end or the thread is stopped; false when it was
// stopped, so that the unit deletes nothing on a partial list.
bool DodajIdZrodla(odbc::Query& zapytanie, const TFppCS& watek, TListaIdZrodla& lista);

// The two transactions of one unit of removal: T under the Solvo reads of
// IBQ, the shared import transaction under the deletions. They start,
// commit and roll back together.
class TTransakcjeUsuwania {
 public:
  TTransakcjeUsuwania(fb::Transaction& T, fb::Transaction& Transaction)
      : T_(T), Transaction_(Transaction) {}
  void Startuj();
  void Zatwierdz();
  // Never raises: it runs on the way out of an error.
  void Wycofaj() noexcept;
  // The end of a unit that ran through: committed, unless the thread was
  // stopped meanwhile; a stop takes the unit's deletions back.
  void Zakoncz(const TFppCS& watek);
  // The end of a unit that failed: rolled back, `tekst` (the text of
  // `przyczyna`) reported unless the error is the stop itself, the thread
  // stopped.
  void Przerwij(TFppCS& watek, const std::string& tekst, const std::exception& przyczyna) noexcept;

 private:
  fb::Transaction& T_;
  fb::Transaction& Transaction_;
};

// Puts `sql` into the query unless the query holds it already, blanks
// around either text not counting: the query then stays prepared.
void UstawTekstGdyInny(fb::Query& zapytanie, const std::string& sql);

// One Solvo record to delete, by its id.
struct TUsuwany {
  std::int32_t ID = 0;
};

// USUNFAKTURE(ID), SP_USUNZAMHEAD(AID, AIDOPERATORA = -1) and
// SP_USUNWPLATE(AID, AOPCJE = 1): inputs only.
extern const TOpisProcedury<TUsuwany> kProceduraUsunFakture;
extern const TOpisProcedury<TUsuwany> kProceduraUsunZamHead;
extern const TOpisProcedury<TUsuwany> kProceduraUsunWplate;
