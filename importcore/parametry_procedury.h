// An import procedure's inputs as a table: in declared order, each the
// parameter's name and where its value comes from (a record field cut to its
// width, a run setting, a constant, a computed value). The table is checked
// name by name against the list the database declares the first time the
// procedure is called (and again only after that list was read anew), so
// that a parameter can never shift by one position unnoticed; each call then
// walks it by position, with no look-up by name.
//
//   constexpr TParametr<TTowar> kWejscia[] = {
//       {"AIDSYSTEM", System()},
//       {"AIDODDZIALU", Opcja(&TOpcjeGImp::IdOddzialu)},
//       {"AIDTOWARZEW", Tekst(&TTowar::AIDTOWARZEW, 100)},
//       {"ACENA0", Kwota(&TTowar::ACENA0)}, ...};
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "importcore/opcje_gimp.h"
#include "platform/firebird/stored_proc.h"
#include "platform/firebird/value.h"
#include "platform/time/datetime.h"

// What a call knows besides its record.
struct TKontekstWywolania {
  const TOpcjeGImp& opcje;
  int idSystemu;
};

enum class TRodzajWartosci : std::uint8_t {
  kTekst,          // a record text, its first `szerokosc` characters
  kTekstWielkimi,  // the same, upper-cased by the Windows code page
  kTekstCaly,      // a record text whole (a text blob)
  kLiczba,         // a record integer
  kKwota,          // a record float
  kData,           // a record date-time
  kOpcja,          // a run setting, as it is
  kFlaga,          // a run setting as 0 or 1
  kStala,          // an integer constant
  kStalaKwota,     // a float constant
  kStalaData,      // a date-time constant
  kStalyTekst,     // a text constant
  kSystem,         // the source-system number of the call
  kTeraz,          // the current time at the call
  kWyliczona,      // computed by a function of the record and the call
};

// A value's kind, with what a source that does not read the record needs.
struct TZrodloStale {
  TRodzajWartosci rodzaj;
  std::int32_t TOpcjeGImp::*opcja = nullptr;
  bool TOpcjeGImp::*flaga = nullptr;
  std::int64_t liczba = 0;
  double kwota = 0;
  const char* tekst = "";
};

template <class R>
struct TZrodloWartosci {
  using Funkcja = void (*)(fb::Value&, const R&, const TKontekstWywolania&);

  // Implicit, so that the record-free sources below fit every table.
  constexpr TZrodloWartosci(const TZrodloStale& s)
      : stale(s) {}  // NOLINT(google-explicit-constructor)
  constexpr explicit TZrodloWartosci(TRodzajWartosci rodzaj) : stale{.rodzaj = rodzaj} {}

  TZrodloStale stale;
  std::size_t szerokosc = 0;
  std::string R::*poleTekstu = nullptr;
  std::int32_t R::*poleLiczby = nullptr;
  double R::*poleKwoty = nullptr;
  dt::DateTime R::*poleDaty = nullptr;
  Funkcja funkcja = nullptr;
};

template <class R>
struct TParametr {
  const char* nazwa;
  TZrodloWartosci<R> zrodlo;
};

// The sources. Texts are cut to `szerokosc` characters before they are set.
template <class R>
constexpr TZrodloWartosci<R> Tekst(std::string R::*pole, std::size_t szerokosc) {
  TZrodloWartosci<R> z(TRodzajWartosci::kTekst);
  z.poleTekstu = pole;
  z.szerokosc = szerokosc;
  return z;
}
template <class R>
constexpr TZrodloWartosci<R> TekstWielkimi(std::string R::*pole, std::size_t szerokosc) {
  TZrodloWartosci<R> z = Tekst(pole, szerokosc);
  z.stale.rodzaj = TRodzajWartosci::kTekstWielkimi;
  return z;
}
template <class R>
constexpr TZrodloWartosci<R> TekstCaly(std::string R::*pole) {
  TZrodloWartosci<R> z(TRodzajWartosci::kTekstCaly);
  z.poleTekstu = pole;
  return z;
}
template <class R>
constexpr TZrodloWartosci<R> Liczba(std::int32_t R::*pole) {
  TZrodloWartosci<R> z(TRodzajWartosci::kLiczba);
  z.poleLiczby = pole;
  return z;
}
template <class R>
constexpr TZrodloWartosci<R> Kwota(double R::*pole) {
  TZrodloWartosci<R> z(TRodzajWartosci::kKwota);
  z.poleKwoty = pole;
  return z;
}
template <class R>
constexpr TZrodloWartosci<R> Data(dt::DateTime R::*pole) {
  TZrodloWartosci<R> z(TRodzajWartosci::kData);
  z.poleDaty = pole;
  return z;
}
template <class R>
constexpr TZrodloWartosci<R> Wyliczona(typename TZrodloWartosci<R>::Funkcja funkcja) {
  TZrodloWartosci<R> z(TRodzajWartosci::kWyliczona);
  z.funkcja = funkcja;
  return z;
}
constexpr TZrodloStale Opcja(std::int32_t TOpcjeGImp::*opcja) {
  return {.rodzaj = TRodzajWartosci::kOpcja, .opcja = opcja};
}
constexpr TZrodloStale Flaga(bool TOpcjeGImp::*flaga) {
  return {.rodzaj = TRodzajWartosci::kFlaga, .flaga = flaga};
}
// An integer setting passed as 0 or 1: 1 when it is not 0.
constexpr TZrodloStale Flaga(std::int32_t TOpcjeGImp::*opcja) {
  return {.rodzaj = TRodzajWartosci::kFlaga, .opcja = opcja};
}
constexpr TZrodloStale Stala(std::int64_t liczba) {
  return {.rodzaj = TRodzajWartosci::kStala, .liczba = liczba};
}
constexpr TZrodloStale StalaKwota(double kwota) {
  return {.rodzaj = TRodzajWartosci::kStalaKwota, .kwota = kwota};
}
constexpr TZrodloStale StalaData(dt::DateTime data) {
  return {.rodzaj = TRodzajWartosci::kStalaData, .kwota = data};
}
constexpr TZrodloStale StalyTekst(const char* tekst) {
  return {.rodzaj = TRodzajWartosci::kStalyTekst, .tekst = tekst};
}
constexpr TZrodloStale System() { return {.rodzaj = TRodzajWartosci::kSystem}; }
constexpr TZrodloStale Teraz() { return {.rodzaj = TRodzajWartosci::kTeraz}; }

// A procedure as the importer calls it: its outputs' names in declared
// order (they come first), which of them carry the Solvo id and the
// outcome, and the inputs' table.
template <class R>
struct TOpisProcedury {
  std::span<const char* const> wyjscia;
  int wyjscieId;
  int wyjscieWyniku;  // -1: the procedure reports no outcome (taken as 0)
  std::span<const TParametr<R>> wejscia;
};

// The declared parameter list differs from the importer's table.
class TBladParametrow : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises TBladParametrow naming the first position where the procedure's
// declared parameters (outputs first) differ from `nazwy`, and both names.
void SprawdzNazwyParametrow(fb::StoredProc& procedura, const std::vector<std::string_view>& nazwy);

// Sets one input from a source that does not read the record.
void UstawWartosc(fb::Value& v, const TZrodloStale& z, const TKontekstWywolania& k);
void UstawTekst(fb::Value& v, TRodzajWartosci rodzaj, const std::string& tekst,
                std::size_t szerokosc);

template <class R>
void UstawWartosc(fb::Value& v, const TZrodloWartosci<R>& z, const R& r,
                  const TKontekstWywolania& k) {
  switch (z.stale.rodzaj) {
    case TRodzajWartosci::kTekst:
    case TRodzajWartosci::kTekstWielkimi:
    case TRodzajWartosci::kTekstCaly:
      UstawTekst(v, z.stale.rodzaj, r.*z.poleTekstu, z.szerokosc);
      return;
    case TRodzajWartosci::kLiczba:
      v.SetInteger(r.*z.poleLiczby);
      return;
    case TRodzajWartosci::kKwota:
      v.SetFloat(r.*z.poleKwoty);
      return;
    case TRodzajWartosci::kData:
      v.SetDateTime(r.*z.poleDaty);
      return;
    case TRodzajWartosci::kWyliczona:
      z.funkcja(v, r, k);
      return;
    default:
      UstawWartosc(v, z.stale, k);
  }
}

// Checks the table against the procedure once per reading of its parameter
// list.
template <class R>
void SprawdzParametry(fb::StoredProc& procedura, const TOpisProcedury<R>& opis) {
  if (procedura.CheckedBy(&opis)) return;
  std::vector<std::string_view> nazwy(opis.wyjscia.begin(), opis.wyjscia.end());
  for (const TParametr<R>& p : opis.wejscia) nazwy.emplace_back(p.nazwa);
  SprawdzNazwyParametrow(procedura, nazwy);
  procedura.MarkChecked(&opis);
}

// Sets every input from the record by its position; `wejscie(i)` is the
// i-th input.
template <class R, class Wejscie>
void UstawWejscia(const TOpisProcedury<R>& opis, const TKontekstWywolania& k, const R& rekord,
                  Wejscie&& wejscie) {
  for (std::size_t i = 0; i < opis.wejscia.size(); ++i)
    UstawWartosc(wejscie(i), opis.wejscia[i].zrodlo, rekord, k);
}

// Stores the Solvo id and returns the outcome; `wyjscie(i)` is the i-th
// output.
template <class R, class Wyjscie>
int OdczytajWyjscia(const TOpisProcedury<R>& opis, std::int32_t& idSolvo, Wyjscie&& wyjscie) {
  idSolvo = wyjscie(static_cast<std::size_t>(opis.wyjscieId)).AsInteger();
  if (opis.wyjscieWyniku < 0) return 0;
  return wyjscie(static_cast<std::size_t>(opis.wyjscieWyniku)).AsInteger();
}

// Sets every input by its position and executes the procedure; for a
// procedure whose outputs (if any) the caller does not read. Starts and
// commits nothing; database errors pass through.
template <class R>
void WykonajProcedure(fb::StoredProc& procedura, const TOpisProcedury<R>& opis,
                      const TKontekstWywolania& k, const R& rekord) {
  SprawdzParametry(procedura, opis);
  const std::size_t pierwszeWejscie = opis.wyjscia.size();
  UstawWejscia(opis, k, rekord,
               [&](std::size_t i) -> fb::Value& { return procedura.Params(pierwszeWejscie + i); });
  procedura.ExecProc();
}

// The same, then stores the Solvo id and returns the outcome. The outputs
// come first in the parameter list.
template <class R>
int WywolajProcedure(fb::StoredProc& procedura, const TOpisProcedury<R>& opis,
                     const TKontekstWywolania& k, const R& rekord, std::int32_t& idSolvo) {
  WykonajProcedure(procedura, opis, k, rekord);
  return OdczytajWyjscia(opis, idSolvo,
                         [&](std::size_t i) -> const fb::Value& { return procedura.Params(i); });
}
