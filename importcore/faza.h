// What a phase is to the phase engine: its texts and tables (TOpisFazy) and
// the few things only the phase knows how to do with its rows (TFaza). The
// engine (silnik_fazy.h) runs the loop; a phase holds no loop of its own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "importcore/konwencje_importu.h"
#include "importcore/opcje_gimp.h"
#include "importcore/procedura_fazy.h"

// One line of a phase's outcome table: what an outcome code means to the
// phase. A code the table does not list is neither counted nor logged and
// caches nothing.
struct TWynikFazy {
  int kod;
  int licznik;           // index of the counter it adds to; kBezLicznika: none
  const char* znacznik;  // the detailed-log tag, e.g. "TW DOD: "
  const char* odrzut;    // the reject line's text; nullptr: not a refusal
  bool przyjety;         // its Solvo id becomes the result and may be cached
};
inline constexpr int kBezLicznika = -1;

// One part of the summary line: its label and the counter it shows.
struct TPozycjaPodsumowania {
  const char* etykieta;  // e.g. "  Nowych: ", ", starych: "
  int licznik;
};

inline constexpr std::size_t kMaksLicznikow = 8;
using TLicznikiFazy = std::array<std::int64_t, kMaksLicznikow>;

struct TOpisFazy {
  // The whole pass runs only while this option is on; nullptr: always.
  bool TOpcjeGImp::*opcja = nullptr;
  const char* liniaStartu = "";
  const char* naglowekKolumn = "";   // the detailed log's header, "AKCJA ..."
  const char* naglowekWyjatku = "";  // e.g. "TW Wyjątek(1)"
  std::span<const TWynikFazy> wyniki = {};
  // The summary line of a whole pass; empty: the phase writes none.
  std::span<const TPozycjaPodsumowania> podsumowanie = {};
  // The cache list the phase fills and answers single imports from; -1: none.
  int listaCache = -1;
  const char* wciecieTempa = "  ";
  const char* jednostkaTempa = nullptr;  // e.g. "towarów"; nullptr: no rate line
  // A whole pass commits after every this many rows; 0: only at its end.
  int zatwierdzajCo = kWierszyMiedzyZatwierdzeniami;
  // Log how long opening the query took ("  Otwarto zapytanie (…ms), …").
  bool logujOtwarcie = false;
};

// The row work of a phase over records R. The engine calls it in this order
// for each row: Wypelnij, PrzedWywolaniem, Wywolaj; then, from the record and
// the call's outputs alone, Kolumny and PoPrzyjeciu. Nothing here may rely on
// the second half following the first at once, so that several rows can be
// sent in one round trip before any of them is counted.
template <class R>
class TFaza {
 public:
  explicit TFaza(const TOpisFazy& opis) : opis_(opis) {}
  virtual ~TFaza() = default;
  TFaza(const TFaza&) = delete;
  TFaza& operator=(const TFaza&) = delete;

  const TOpisFazy& Opis() const { return opis_; }

  // The source query: the whole pass, or the one record of the parameter ID.
  virtual std::string Zapytanie(bool jedenRekord) const = 0;
  // The source has been opened and fetched: look its columns up.
  virtual void Otwarte() = 0;

  // The steps of a whole pass around its rows, for the phases that have them.
  // Before the start line: false skips the pass to its closing step (the
  // summary of zeros), as a refusal by a Solvo hook does.
  virtual bool PrzedStartem() { return true; }
  // After the start line, before the query: the phase's own preliminaries.
  // A stop they cause skips the query.
  virtual void PoStarcie() {}
  // The statement is set: bind its parameters (the single mode's ID aside).
  virtual void PrzedOtwarciem() {}
  // The rows are fetched and the progress started, before the row count line.
  virtual void PoPobraniu() {}
  // The closing step of a pass that was not stopped, before its summary.
  virtual void PrzedPodsumowaniem() {}
  // Fills `rekord` anew from the source's current row, normalised and ready
  // to send, and returns the row's source id (its cache key).
  virtual std::int64_t Wypelnij(R& rekord) = 0;
  // What must precede the call: on-demand imports of what the record refers
  // to. An outcome returned here is the phase's own and replaces the call.
  virtual std::optional<int> PrzedWywolaniem(R& /*rekord*/) { return std::nullopt; }
  // Sends the record; returns the outcome and stores the Solvo id.
  virtual int Wywolaj(const R& rekord, std::int32_t& idSolvo) = 0;
  // The procedure Wywolaj calls, for a phase whose Wywolaj is exactly one
  // WywolajProcedure of its record (see ProceduraFazy) and whose rows do not
  // look up, before their call, what the earlier rows of the same pass put
  // in the cache: a whole pass may then send several rows in one round trip,
  // with the same result. nullptr: one call per row.
  virtual std::unique_ptr<TProceduraFazy<R>> Procedura() { return nullptr; }
  // The row's values, for its detailed-log and reject lines.
  virtual std::string Kolumny(const R& rekord, std::int32_t idSolvo) const = 0;
  // The text a refused row's reject line starts with: the outcome table's,
  // unless the phase words it for the row.
  virtual std::string Odrzut(const R& /*rekord*/, const TWynikFazy& wynik) const {
    return wynik.odrzut;
  }
  // What the detailed log shows of the row being handled when an error ends
  // the phase.
  virtual std::string Klucz(const R& rekord, std::int32_t idSolvo) const {
    return Kolumny(rekord, idSolvo);
  }
  // Whether this run caches the accepted rows (asked once per call).
  virtual bool DoCache() const { return true; }
  // After an accepted row has been counted and cached.
  virtual void PoPrzyjeciu(const R& /*rekord*/, std::int32_t /*idSolvo*/) {}
  // At the end of a whole pass that was not stopped, after the summary line.
  virtual void PoPrzebiegu() {}

 private:
  const TOpisFazy& opis_;
};
