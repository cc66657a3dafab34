// The phase engine: runs any phase (faza.h) in one of its two modes.
//
// Whole pass (id -1): the start line, the source query, the count of its
// rows and progress, one call per row in the shared transaction with a
// commit after every 2000th row and at the end, then the summary, the cache
// list sorted and the rate line. Single mode (a source id): the cache first,
// then that one record inside the caller's transaction, with no start line,
// progress, commits or summary. In both modes an error ends the phase as
// every phase's error does (rollback, report, stop) and the result is -1.
//
// An on-demand import that a row makes (PrzedWywolaniem) and that stops the
// run ends that row and the pass as an error would: the row is neither sent
// nor counted, nothing follows in the transaction that import has rolled
// back, and the result is -1.
//
// A whole pass of a phase that names its procedure (TFaza::Procedura) sends
// its rows several in one round trip (fb::ProcedureBlock) unless the run's
// environment asks for one call per row (WierszyWBloku), and the run is the
// same either way: each row is filled and prepared as it comes, then held
// back; the held rows are sent, and accounted for one by one in their order
// (counters, log and reject lines, cache, progress, the commit after every
// 2000th), when the block is full, at a commit point, at the end, at a stop,
// and before anything that must come after them: a message to the host, a
// single-record import that is not answered from the cache, any other use
// of the shared transaction. A row that fails in a block is called again on
// its own, so that its error is the one a call of its own raises; the rows
// before it have kept their work, the rows after it are dropped as they
// would never have been reached. A row that cannot travel in a block (a
// long text) is called on its own after the rows before it. A line a row
// logs for the run log alone while it is made ready does not send the rows
// held back: it is kept with the row and written in its place. A
// single-record import of a record the source does not have does nothing,
// so it sends nothing either.
//
// A full block goes from a thread of the pass's own, so that the rows after
// it are read, filled and prepared while the server works on it; its rows
// are accounted for when the next block is full, or before anything that
// must come after them, as above. Meanwhile the import thread leaves the
// Solvo connection to that thread. A block that ends at a commit point goes
// from the import thread itself, so that the commit follows it at once. A
// stop cancels the block then running as it cancels a call: its rows that
// ran are accounted for, the rest are not called, and the cancel ends the
// pass.
//
// Import thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "importcore/bloki_wywolan.h"
#include "importcore/faza.h"
#include "importcore/fpp_cs.h"
#include "importcore/import_cache.h"
#include "importcore/transakcja_importu.h"
#include "importcore/zalegle_wiersze.h"
#include "importcore/zrodlo_wierszy.h"
#include "platform/firebird/procedure_block.h"
#include "platform/firebird/transaction.h"
#include "platform/system/worker_thread.h"

// What a phase runs against.
struct TSrodowiskoFazy {
  TFppCS& watek;
  TImportCache& cache;
  TTransakcjaImportu& transakcja;
  TZrodloWierszy& zrodlo;
};

// The line of `wyniki` for `kod`; nullptr when the phase does not list it.
const TWynikFazy* ZnajdzWynik(std::span<const TWynikFazy> wyniki, int kod);
// The summary's labels each followed by its counter.
std::string LiniaPodsumowania(std::span<const TPozycjaPodsumowania> podsumowanie,
                              const TLicznikiFazy& liczniki);

template <class R>
class TSilnikFazy final : private TZalegleWiersze {
 public:
  TSilnikFazy(TFaza<R>& faza, const TSrodowiskoFazy& s)
      : faza_(faza), opis_(faza.Opis()), s_(s), doCache_(opis_.listaCache >= 0 && faza.DoCache()) {}

  // Returns the Solvo id of the last accepted row, or -1.
  std::int32_t CalaBaza();
  std::int32_t Jeden(std::int64_t id);

  const TLicznikiFazy& Liczniki() const { return liczniki_; }

 private:
  // A row being handled, kept whole until it has been accounted for.
  struct TWiersz {
    R rekord{};
    std::int64_t idZrodla = 0;
    std::int32_t idSolvo = -1;
    int kod = 0;
    std::int64_t nr = 0;             // its number in the pass
    bool wBloku = false;             // held for its call; otherwise its outcome is the phase's own
    std::vector<std::string> linie;  // logged while it was made ready, not written yet
  };
  // While the pass holds rows back: whatever must come after them sends
  // them first.
  class TRejestracja {
   public:
    TRejestracja(TSilnikFazy& silnik, fb::Transaction* transakcja);
    ~TRejestracja();
    TRejestracja(const TRejestracja&) = delete;
    TRejestracja& operator=(const TRejestracja&) = delete;

   private:
    TSilnikFazy& silnik_;
    TFppCS& watek_;
    fb::Transaction* transakcja_;
    std::function<void()> poprzednia_;
  };

  // The whole pass's query and rows; returns the milliseconds the rows took.
  std::uint32_t Wiersze();
  // Walks the fetched rows; true when it reached their end unstopped.
  bool Przejdz(bool calaBaza);
  // Fills, prepares and sends (or holds back) the current row; false when
  // the run was stopped before its call.
  bool Przetworz(bool calaBaza);
  // Takes the row into the block; false when it must go on its own.
  bool Dolacz(TWiersz& w);
  // Holds the row back, after those held before it; returns where it is.
  TWiersz& Odloz(TWiersz& w, bool wBloku);
  // Sends the rows held back and accounts for them in their order, after
  // the block in flight. A row's error passes through, with that row as the
  // one being handled.
  void WyslijOczekujace();
  // Accounts for the block in flight, then sends the rows held back from
  // the pass's own thread; or sends them here and now when it has no second
  // block to fill meanwhile.
  void WyslijWTle();
  // Waits for the block in flight and accounts for its rows.
  void DokonczWLocie();
  // Accounts for `liczba` rows of `wiersze` after their block ran
  // `wykonane` of its calls: from the first row whose outputs did not come
  // back, each row goes on its own; after a cancel, that row meets it.
  void RozliczBlok(std::vector<TWiersz>& wiersze, std::size_t liczba,
                   const fb::ProcedureBlock* blok, std::size_t wykonane);
  // The second block, filled while the first is in flight; false when the
  // server refuses to prepare it.
  bool DrugiBlok();
  // Reads the outcomes of `liczba` rows of `wiersze` after their block ran
  // `wykonane` of its calls; true when every call ran and no row has a line
  // for the host.
  bool BezKomunikatow(std::vector<TWiersz>& wiersze, std::size_t liczba,
                      const fb::ProcedureBlock& blok, std::size_t wykonane);
  // Drops the rows held back: they come after a row that failed.
  void PorzucOczekujace() noexcept;
  // TZalegleWiersze: the same, for whatever must come after those rows.
  void Wyslij() override;
  bool DopiszDoWiersza(const std::string& linia) override;
  // Writes the lines the row logged while it was made ready.
  void WypiszLinie(TWiersz& w);
  // Counts, logs, rejects and caches a row; in a whole pass also its
  // progress step and the commit after every zatwierdzajCo-th row.
  void Rozliczony(const TWiersz& w, bool calaBaza);
  void Rozlicz(const TWiersz& w);
  // The error of the row being handled: the rows held back before it go
  // first, and one of them failing is the error reported instead.
  void BladWiersza(const std::exception& e) noexcept;
  void Blad(const std::exception& e) noexcept;

  TFaza<R>& faza_;
  const TOpisFazy& opis_;
  TSrodowiskoFazy s_;
  const bool doCache_;
  TLicznikiFazy liczniki_{};
  std::int64_t wiersze_ = 0;
  std::int32_t wynik_ = -1;
  TWiersz wiersz_;
  TWiersz* biezacy_ = &wiersz_;        // the row an error concerns
  TWiersz* przygotowywany_ = nullptr;  // the row whose PrzedWywolaniem runs
  bool wierszRozpoczety_ = false;
  // Several rows per round trip: the phase's procedure (null: one call per
  // row), its block, and the rows held back in their order.
  std::unique_ptr<TProceduraFazy<R>> procedura_;
  std::unique_ptr<fb::ProcedureBlock> blok_;
  std::size_t wierszyWBloku_ = 1;
  std::vector<TWiersz> oczekujace_;
  std::size_t liczbaOczekujacych_ = 0;
  std::size_t wywolanWBloku_ = 0;
  bool wysylanie_ = false;
  // The block in flight: its statement, its rows, and what it ran.
  std::unique_ptr<fb::ProcedureBlock> blokWLocie_;
  std::vector<TWiersz> wLocie_;
  std::size_t liczbaWLocie_ = 0;
  std::size_t wykonaneWLocie_ = 0;  // written by the sending thread
  bool bezDrugiegoBloku_ = false;
  const std::thread::id watekImportu_ = std::this_thread::get_id();
  // Last, so that it ends before what its block uses.
  sys::WorkerThread wysylka_;
};

// Runs `faza` for `id`: -1 for the whole pass, a source id for one record.
template <class R>
std::int32_t WykonajFaze(TFaza<R>& faza, const TSrodowiskoFazy& s, std::int64_t id) {
  TSilnikFazy<R> silnik(faza, s);
  return id == -1 ? silnik.CalaBaza() : silnik.Jeden(id);
}

template <class R>
std::int32_t TSilnikFazy<R>::CalaBaza() {
  if (opis_.opcja != nullptr && !(s_.watek.Opcje.*opis_.opcja)) return -1;
  TFppCS& watek = s_.watek;
  s_.zrodlo.Zamknij();
  std::uint32_t uplynelo = 0;
  try {
    if (faza_.PrzedStartem()) {
      watek.Loguj(opis_.liniaStartu);
      faza_.PoStarcie();
      if (!watek.Przerwany()) uplynelo = Wiersze();
    }
  } catch (const TWierszPorzucony&) {
    // A held row failed and its error has been reported.
  } catch (const std::exception& e) {
    BladWiersza(e);
  }
  s_.zrodlo.Zamknij();
  if (watek.Przerwany()) return wynik_;
  faza_.PrzedPodsumowaniem();
  if (!opis_.podsumowanie.empty()) watek.Loguj(LiniaPodsumowania(opis_.podsumowanie, liczniki_));
  faza_.PoPrzebiegu();
  if (opis_.listaCache >= 0) s_.cache.UstawSortowanie(opis_.listaCache, true);
  if (opis_.jednostkaTempa != nullptr && uplynelo != 0)
    watek.Loguj(LiniaTempa(opis_.wciecieTempa, wiersze_, uplynelo, opis_.jednostkaTempa));
  return wynik_;
}

template <class R>
std::uint32_t TSilnikFazy<R>::Wiersze() {
  TFppCS& watek = s_.watek;
  s_.zrodlo.UstawTekst(faza_.Zapytanie(false));
  faza_.PrzedOtwarciem();
  const std::uint32_t otwarcie = LicznikTaktow();
  s_.zrodlo.Otworz();
  if (opis_.logujOtwarcie)
    watek.Loguj("  Otwarto zapytanie (" + std::to_string(LicznikTaktow() - otwarcie) +
                "ms), pobieranie danych ...");
  if (watek.Przerwany()) return 0;
  const int liczba = s_.zrodlo.Policz();
  if (watek.Przerwany()) return 0;
  faza_.Otwarte();
  watek.PostepStart(0, liczba);
  faza_.PoPobraniu();
  watek.Loguj("  Rekordów do analizy: " + std::to_string(liczba));
  watek.LogujSzczegolowo(opis_.naglowekKolumn);
  const std::uint32_t start = LicznikTaktow();
  wierszyWBloku_ = WierszyWBloku();
  if (wierszyWBloku_ > 1) procedura_ = faza_.Procedura();
  std::optional<TRejestracja> rejestracja;
  if (procedura_) {
    // Room for a full block and as many rows of the phase's own outcome.
    oczekujace_.resize(2 * wierszyWBloku_);
    wLocie_.resize(2 * wierszyWBloku_);
    rejestracja.emplace(*this, procedura_->Procedura().GetTransaction());
  }
  if (Przejdz(true) && !watek.Przerwany()) s_.transakcja.Zatwierdz();
  return LicznikTaktow() - start;
}

template <class R>
std::int32_t TSilnikFazy<R>::Jeden(std::int64_t id) {
  std::int32_t zCache = -1;
  if (opis_.listaCache >= 0 && s_.cache.Znajdz(opis_.listaCache, id, zCache)) return zCache;
  try {
    s_.zrodlo.Zamknij();
    s_.zrodlo.UstawTekst(faza_.Zapytanie(true));
    s_.zrodlo.UstawId(id);
    faza_.PrzedOtwarciem();
    s_.zrodlo.Otworz();
    // Read whole before the row's own on-demand imports query the same
    // connection (a server without multiple active result sets refuses a
    // second open cursor).
    s_.zrodlo.PobierzWszystkie();
    // What this import does with its record comes after the rows the
    // running pass holds back: it may need them in Solvo, and its messages
    // follow theirs. A record the source does not have does nothing, so
    // asking for it leaves those rows going on their way.
    if (!s_.zrodlo.Koniec()) s_.watek.WyslijZalegle();
    faza_.Otwarte();
    Przejdz(false);
  } catch (const TWierszPorzucony&) {
    s_.zrodlo.Zamknij();
    throw;
  } catch (const std::exception& e) {
    // So does the report of an error met on the way: one of those rows
    // failing is the error reported instead.
    try {
      s_.watek.WyslijZalegle();
    } catch (const TWierszPorzucony&) {
      s_.zrodlo.Zamknij();
      throw;
    }
    Blad(e);
  }
  s_.zrodlo.Zamknij();
  return wynik_;
}

template <class R>
bool TSilnikFazy<R>::Przejdz(bool calaBaza) {
  for (; !s_.zrodlo.Koniec(); s_.zrodlo.Nastepny()) {
    // The rows held back go as they would have gone, one by one, before the
    // stop.
    if (s_.watek.Przerwany()) {
      WyslijOczekujace();
      return false;
    }
    ++wiersze_;
    if (!Przetworz(calaBaza)) return false;
  }
  WyslijOczekujace();
  return true;
}

template <class R>
bool TSilnikFazy<R>::Przetworz(bool calaBaza) {
  const bool blokami = calaBaza && procedura_ != nullptr;
  TWiersz& w = blokami ? oczekujace_[liczbaOczekujacych_] : wiersz_;
  biezacy_ = &w;
  wierszRozpoczety_ = true;
  w.idSolvo = -1;
  w.nr = wiersze_;
  w.linie.clear();
  w.idZrodla = faza_.Wypelnij(w.rekord);
  if (calaBaza) s_.transakcja.Startuj();
  przygotowywany_ = &w;
  std::optional<int> kodFazy;
  try {
    kodFazy = faza_.PrzedWywolaniem(w.rekord);
  } catch (...) {
    przygotowywany_ = nullptr;
    throw;
  }
  przygotowywany_ = nullptr;
  // The run was stopped meanwhile: mostly by an import that failed, reported
  // its error and rolled the shared transaction back, the rows sent before
  // this one with it. This row must not start a new one. (Rows held back
  // are still here only when the stop was asked for: they go first.)
  if (s_.watek.Przerwany()) {
    WyslijOczekujace();
    WypiszLinie(w);
    wynik_ = -1;
    return false;
  }
  if (!blokami) {
    w.kod = kodFazy ? *kodFazy : faza_.Wywolaj(w.rekord, w.idSolvo);
    Rozliczony(w, calaBaza);
    return true;
  }
  if (!kodFazy && !Dolacz(w)) {
    WyslijOczekujace();
    biezacy_ = &w;
    WypiszLinie(w);
    w.kod = faza_.Wywolaj(w.rekord, w.idSolvo);
    Rozliczony(w, true);
    return true;
  }
  if (kodFazy) w.kod = *kodFazy;
  const TWiersz& odlozony = Odloz(w, !kodFazy);
  const bool pelny = blok_ && wywolanWBloku_ == blok_->Capacity();
  const bool zatwierdzenie = opis_.zatwierdzajCo > 0 && odlozony.nr % opis_.zatwierdzajCo == 0;
  if (pelny && !zatwierdzenie) {
    WyslijWTle();
  } else if (pelny || zatwierdzenie || liczbaOczekujacych_ == oczekujace_.size()) {
    WyslijOczekujace();
  }
  return true;
}

template <class R>
bool TSilnikFazy<R>::Dolacz(TWiersz& w) {
  try {
    procedura_->Sprawdz();
    if (!blok_) {
      auto blok = std::make_unique<fb::ProcedureBlock>(procedura_->Procedura(), wierszyWBloku_,
                                                       kTekstWBloku);
      blok->Prepare();
      blok_ = std::move(blok);
    }
    procedura_->UstawWejscia(*blok_, w.rekord);
    return blok_->Add();
  } catch (const std::exception&) {
    // The row's call of its own meets, and reports, whatever kept it out: a
    // table that does not fit the procedure, a value of the wrong kind. A
    // block the server refuses leaves the pass to one call per row.
    if (!blok_) procedura_.reset();
    return false;
  }
}

template <class R>
typename TSilnikFazy<R>::TWiersz& TSilnikFazy<R>::Odloz(TWiersz& w, bool wBloku) {
  // The row was filled where the next held row goes, unless the rows held
  // before it were sent meanwhile.
  TWiersz& miejsce = oczekujace_[liczbaOczekujacych_++];
  if (&miejsce != &w) std::swap(miejsce, w);
  miejsce.wBloku = wBloku;
  if (wBloku) ++wywolanWBloku_;
  biezacy_ = &miejsce;
  return miejsce;
}

// While rows are sent and accounted for, nothing they cause (a progress
// message, a commit) sends them again.
struct TWysylanie {
  explicit TWysylanie(bool& wysylanie) : wysylanie_(wysylanie) { wysylanie_ = true; }
  ~TWysylanie() { wysylanie_ = false; }
  TWysylanie(const TWysylanie&) = delete;
  TWysylanie& operator=(const TWysylanie&) = delete;

 private:
  bool& wysylanie_;
};

template <class R>
void TSilnikFazy<R>::WyslijOczekujace() {
  if (wysylanie_ || (liczbaOczekujacych_ == 0 && liczbaWLocie_ == 0)) return;
  const TWysylanie wysylanie(wysylanie_);
  TWiersz* const byl = biezacy_;
  DokonczWLocie();
  const std::size_t liczba = std::exchange(liczbaOczekujacych_, 0);
  const std::size_t wywolan = std::exchange(wywolanWBloku_, 0);
  biezacy_ = &oczekujace_[0];
  const std::size_t wykonane = wywolan > 0 ? blok_->Execute() : 0;
  RozliczBlok(oczekujace_, liczba, blok_.get(), wykonane);
  // Sent for the row being made ready: what it logged so far comes next.
  if (przygotowywany_ != nullptr) WypiszLinie(*przygotowywany_);
  biezacy_ = byl;
}

template <class R>
void TSilnikFazy<R>::WyslijWTle() {
  if (!DrugiBlok()) {
    WyslijOczekujace();
    return;
  }
  const TWysylanie wysylanie(wysylanie_);
  TWiersz* const byl = biezacy_;
  // The block in flight, back with every row run and nothing in it for the
  // host (which could answer with a stop meanwhile), is accounted for while
  // this one is in flight; otherwise first, as always.
  const std::size_t poprzednich = liczbaWLocie_;
  bool rozliczPotem = false;
  if (poprzednich > 0) {
    liczbaWLocie_ = 0;
    biezacy_ = &wLocie_[0];
    try {
      wysylka_.Wait();
      rozliczPotem = BezKomunikatow(wLocie_, poprzednich, *blokWLocie_, wykonaneWLocie_);
      if (!rozliczPotem) RozliczBlok(wLocie_, poprzednich, blokWLocie_.get(), wykonaneWLocie_);
    } catch (...) {
      PorzucOczekujace();
      throw;
    }
  }
  // The rows' transaction is running: the sending thread must not start it.
  s_.transakcja.Startuj();
  std::swap(oczekujace_, wLocie_);
  std::swap(blok_, blokWLocie_);
  liczbaWLocie_ = std::exchange(liczbaOczekujacych_, 0);
  wywolanWBloku_ = 0;
  wysylka_.Start([this] { wykonaneWLocie_ = blokWLocie_->Execute(); });
  if (rozliczPotem) {
    // Their outcomes are read; the block that held them is the one to fill
    // next, once they are accounted for.
    try {
      for (std::size_t i = 0; i < poprzednich; ++i) {
        TWiersz& w = oczekujace_[i];
        biezacy_ = &w;
        WypiszLinie(w);
        Rozliczony(w, true);
      }
    } catch (...) {
      // The block in flight comes after the row that failed: never reached.
      // Whatever ends the pass takes its work back with the rollback.
      wysylka_.WaitIdle();
      liczbaWLocie_ = 0;
      throw;
    }
  }
  biezacy_ = byl;
}

template <class R>
bool TSilnikFazy<R>::BezKomunikatow(std::vector<TWiersz>& wiersze, std::size_t liczba,
                                    const fb::ProcedureBlock& blok, std::size_t wykonane) {
  std::size_t wywolanie = 0;
  try {
    for (std::size_t i = 0; i < liczba; ++i) {
      TWiersz& w = wiersze[i];
      if (w.wBloku) {
        if (wywolanie >= wykonane) return false;
        w.kod = procedura_->Wynik(blok, wywolanie++, w.idSolvo);
      }
      const TWynikFazy* wynik = ZnajdzWynik(opis_.wyniki, w.kod);
      if (wynik != nullptr && wynik->odrzut != nullptr) return false;
    }
  } catch (const std::exception&) {
    // Accounted for in order, where the row's error is met again.
    return false;
  }
  return true;
}

template <class R>
void TSilnikFazy<R>::PorzucOczekujace() noexcept {
  // The rows held back after a row that failed would never have been
  // reached.
  liczbaOczekujacych_ = 0;
  wywolanWBloku_ = 0;
  if (blok_) blok_->Clear();
}

template <class R>
void TSilnikFazy<R>::DokonczWLocie() {
  if (liczbaWLocie_ == 0) return;
  const std::size_t liczba = std::exchange(liczbaWLocie_, 0);
  biezacy_ = &wLocie_[0];
  try {
    wysylka_.Wait();
    RozliczBlok(wLocie_, liczba, blokWLocie_.get(), wykonaneWLocie_);
  } catch (...) {
    PorzucOczekujace();
    throw;
  }
}

template <class R>
void TSilnikFazy<R>::RozliczBlok(std::vector<TWiersz>& wiersze, std::size_t liczba,
                                 const fb::ProcedureBlock* blok, std::size_t wykonane) {
  // The failing row raises the error a call of its own raises.
  std::size_t wywolanie = 0;
  for (std::size_t i = 0; i < liczba; ++i) {
    TWiersz& w = wiersze[i];
    biezacy_ = &w;
    WypiszLinie(w);
    if (w.wBloku) {
      if (wywolanie >= wykonane && blok != nullptr && blok->Cancellation())
        throw fb::FirebirdError(*blok->Cancellation());
      w.kod = wywolanie < wykonane ? procedura_->Wynik(*blok, wywolanie, w.idSolvo)
                                   : faza_.Wywolaj(w.rekord, w.idSolvo);
      ++wywolanie;
    }
    Rozliczony(w, true);
  }
}

template <class R>
bool TSilnikFazy<R>::DrugiBlok() {
  if (blokWLocie_) return true;
  if (bezDrugiegoBloku_) return false;
  try {
    auto blok =
        std::make_unique<fb::ProcedureBlock>(procedura_->Procedura(), wierszyWBloku_, kTekstWBloku);
    blok->Prepare();
    blokWLocie_ = std::move(blok);
    return true;
  } catch (const std::exception&) {
    // The rows go from this thread; what is wrong shows in their own send.
    bezDrugiegoBloku_ = true;
    return false;
  }
}

template <class R>
void TSilnikFazy<R>::Wyslij() {
  // The block in flight asks too, from the sending thread: it is those rows.
  if (std::this_thread::get_id() != watekImportu_) return;
  if (wysylanie_ || (liczbaOczekujacych_ == 0 && liczbaWLocie_ == 0)) return;
  try {
    WyslijOczekujace();
  } catch (const std::exception& e) {
    Blad(e);
    throw TWierszPorzucony{};
  }
}

template <class R>
bool TSilnikFazy<R>::DopiszDoWiersza(const std::string& linia) {
  if (przygotowywany_ == nullptr || wysylanie_ || (liczbaOczekujacych_ == 0 && liczbaWLocie_ == 0))
    return false;
  przygotowywany_->linie.push_back(linia);
  return true;
}

template <class R>
void TSilnikFazy<R>::WypiszLinie(TWiersz& w) {
  for (std::string& linia : w.linie) s_.watek.BuforLogu.push_back(std::move(linia));
  w.linie.clear();
}

template <class R>
TSilnikFazy<R>::TRejestracja::TRejestracja(TSilnikFazy& silnik, fb::Transaction* transakcja)
    : silnik_(silnik), watek_(silnik.s_.watek), transakcja_(transakcja) {
  watek_.UstawZalegle(&silnik);
  if (transakcja_ != nullptr)
    poprzednia_ = std::exchange(transakcja_->beforeUse, [&silnik] { silnik.Wyslij(); });
}

template <class R>
TSilnikFazy<R>::TRejestracja::~TRejestracja() {
  // The block in flight runs its transaction's beforeUse: it ends before
  // that changes. Its rows are still accounted for by whatever ends the
  // pass (an error's report sends them first).
  silnik_.wysylka_.WaitIdle();
  watek_.UstawZalegle(nullptr);
  if (transakcja_ != nullptr) transakcja_->beforeUse = std::move(poprzednia_);
}

template <class R>
void TSilnikFazy<R>::Rozliczony(const TWiersz& w, bool calaBaza) {
  Rozlicz(w);
  if (!calaBaza) return;
  s_.watek.PostepKrok();
  if (opis_.zatwierdzajCo > 0 && w.nr % opis_.zatwierdzajCo == 0) s_.transakcja.Zatwierdz();
}

template <class R>
void TSilnikFazy<R>::Rozlicz(const TWiersz& w) {
  const TWynikFazy* wynik = ZnajdzWynik(opis_.wyniki, w.kod);
  if (wynik == nullptr) return;
  if (wynik->licznik != kBezLicznika) ++liczniki_[static_cast<std::size_t>(wynik->licznik)];
  // The column text is built only for lines that get written.
  if (s_.watek.LogSzczegolowy() || wynik->odrzut != nullptr) {
    const std::string kolumny = faza_.Kolumny(w.rekord, w.idSolvo);
    s_.watek.LogujSzczegolowo(wynik->znacznik + kolumny);
    if (wynik->odrzut != nullptr) s_.watek.LogujOdrzut(faza_.Odrzut(w.rekord, *wynik) + kolumny);
  }
  if (!wynik->przyjety) return;
  // The row's own id: a refused row must not leave the id of the row
  // accepted before it as the result.
  wynik_ = w.idSolvo;
  if (doCache_) s_.cache.Dodaj(opis_.listaCache, w.idZrodla, w.idSolvo);
  faza_.PoPrzyjeciu(w.rekord, w.idSolvo);
}

template <class R>
void TSilnikFazy<R>::BladWiersza(const std::exception& e) noexcept {
  TWiersz* const wiersz = biezacy_;
  try {
    WyslijOczekujace();
    // What the failing row logged before its error.
    WypiszLinie(*wiersz);
  } catch (const std::exception& blad) {
    Blad(blad);
    return;
  }
  biezacy_ = wiersz;
  Blad(e);
}

template <class R>
void TSilnikFazy<R>::Blad(const std::exception& e) noexcept {
  std::string klucz;
  try {
    if (wierszRozpoczety_) klucz = faza_.Klucz(biezacy_->rekord, biezacy_->idSolvo);
  } catch (const std::exception&) {
  }
  ObsluzBladFazy(s_.watek, s_.transakcja, opis_.naglowekWyjatku, e, klucz);
  // The rollback took the rows since the last commit with it.
  wynik_ = -1;
}
