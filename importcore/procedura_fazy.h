// A phase's stored procedure as the phase engine may call it for several rows
// in one round trip (fb::ProcedureBlock): the procedure, and how a row's
// record becomes its inputs and its outputs the row's Solvo id and outcome,
// exactly as WywolajProcedure sends and reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "importcore/parametry_procedury.h"
#include "platform/firebird/procedure_block.h"
#include "platform/firebird/stored_proc.h"

template <class R>
class TProceduraFazy {
 public:
  virtual ~TProceduraFazy() = default;
  virtual fb::StoredProc& Procedura() = 0;
  // Checks the parameter table as the first call does (TBladParametrow).
  virtual void Sprawdz() = 0;
  // Sets the block's inputs for the row being added.
  virtual void UstawWejscia(fb::ProcedureBlock& blok, const R& rekord) = 0;
  // The outcome of row `wiersz` of the block's last run; stores its Solvo id.
  virtual int Wynik(const fb::ProcedureBlock& blok, std::size_t wiersz,
                    std::int32_t& idSolvo) const = 0;
};

// The procedure of a table TOpisProcedury<P>, sent from the record R itself
// (P = R) or from its member of type P.
template <class R, class P>
class TProceduraTabeli final : public TProceduraFazy<R> {
 public:
  using Pole = std::conditional_t<std::is_same_v<R, P>, std::nullptr_t, P R::*>;

  TProceduraTabeli(fb::StoredProc& procedura, const TOpisProcedury<P>& opis,
                   TKontekstWywolania kontekst, Pole pole)
      : procedura_(procedura), opis_(opis), kontekst_(kontekst), pole_(pole) {}

  fb::StoredProc& Procedura() override { return procedura_; }
  void Sprawdz() override { SprawdzParametry(procedura_, opis_); }
  void UstawWejscia(fb::ProcedureBlock& blok, const R& rekord) override {
    ::UstawWejscia(opis_, kontekst_, Rekord(rekord),
                   [&](std::size_t i) -> fb::Value& { return blok.Input(i); });
  }
  int Wynik(const fb::ProcedureBlock& blok, std::size_t wiersz,
            std::int32_t& idSolvo) const override {
    return OdczytajWyjscia(
        opis_, idSolvo, [&](std::size_t i) -> const fb::Value& { return blok.Output(wiersz, i); });
  }

 private:
  const P& Rekord(const R& rekord) const {
    if constexpr (std::is_same_v<R, P>) {
      return rekord;
    } else {
      return rekord.*pole_;
    }
  }

  fb::StoredProc& procedura_;
  const TOpisProcedury<P>& opis_;
  const TKontekstWywolania kontekst_;
  const Pole pole_;
};

// For a phase whose Wywolaj is WywolajProcedure(procedura, opis, kontekst,
// its record).
template <class R>
std::unique_ptr<TProceduraFazy<R>> ProceduraFazy(fb::StoredProc& procedura,
                                                 const TOpisProcedury<R>& opis,
                                                 TKontekstWywolania kontekst) {
  return std::make_unique<TProceduraTabeli<R, R>>(procedura, opis, kontekst, nullptr);
}

// For a phase whose Wywolaj is WywolajProcedure(procedura, opis, kontekst,
// its record's member `pole`).
template <class R, class P>
std::unique_ptr<TProceduraFazy<R>> ProceduraFazy(fb::StoredProc& procedura,
                                                 const TOpisProcedury<P>& opis,
                                                 TKontekstWywolania kontekst, P R::*pole) {
  return std::make_unique<TProceduraTabeli<R, P>>(procedura, opis, kontekst, pole);
}
