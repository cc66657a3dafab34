// The base of import threads: the run log with its log files, the reject
// list, progress, phase announcements and error reports to the host, and the
// end of a run.
//
// The thread is created suspended; Resume() starts Execute() on a thread of
// its own, one step below normal priority. When Execute() returns, the end
// handler ZakonczImport() is handed to the main thread's message loop. The
// reporting operations are for the import thread; ZakonczImport, Czekaj and
// the construction for the main thread; Terminate() and Przerwany() for any.
//
// The run works on the derived class's members (and on whatever modules it
// was given), so its owner waits for it with Czekaj() before destroying the
// object: the base destructor comes too late for that.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "importcore/kanal_hosta.h"
#include "importcore/opcje_gimp.h"
#include "importcore/zalegle_wiersze.h"
#include "platform/window/message_loop.h"

class TFppCS {
 public:
  TFppCS(int kodOperacji, int typProgramu, std::unique_ptr<TKanalHosta> kanal);
  virtual ~TFppCS();
  TFppCS(const TFppCS&) = delete;
  TFppCS& operator=(const TFppCS&) = delete;

  // The run itself; errors must not escape it.
  virtual void Execute() = 0;

  // Starts Execute(); the end handler then runs on `petla`'s thread,
  // followed by `poZakonczeniu` (may be empty), which may destroy the object.
  // `petla` must outlive the thread.
  void Resume(win::MessageLoop& petla, std::function<void()> poZakonczeniu = {});
  // Asks the thread to stop; the phases test Przerwany() between records.
  void Terminate() { przerwany_ = true; }
  bool Przerwany() const { return przerwany_; }
  // Waits until the thread has ended; at once when it was never resumed or
  // has been waited for. Main thread.
  void Czekaj();
  // Resume() has started the thread.
  bool Uruchomiony() const { return uruchomiony_; }
  // The end handler has run.
  bool Zakonczony() const { return zakonczony_; }
  // Started and its end handler not run yet: the run may still be using the
  // modules it was given. Main thread.
  bool Dziala() const { return uruchomiony_ && !zakonczony_; }

  // The rows held back by the whole pass that runs (nullptr: none). Every
  // message to the host and every single-record import has them sent first,
  // so that it comes after them as it would with one call per row; a
  // message may therefore raise what sending them raises (TWierszPorzucony).
  void UstawZalegle(TZalegleWiersze* zalegle) { zalegle_ = zalegle; }
  void WyslijZalegle() {
    if (zalegle_ != nullptr) zalegle_->Wyslij();
  }

  // The run log and the messages to the host.
  void Loguj(const std::string& tekst);
  void LogujOdrzut(const std::string& tekst);
  void LogujDoPliku(const std::string& tekst);
  void LogujSzczegolowo(const std::string& tekst);
  bool LogSzczegolowy() const { return Opcje.LogSzczegolowy; }
  void ZglosBlad(const std::string& tekst);
  // The error is the stop itself: the run was asked to stop, and the Solvo
  // operation running then was cancelled so that the run need not wait for
  // its answer. Nothing to report: the run ends as any stopped run does.
  bool PrzerwanieNaZadanie(const std::exception& e) const;
  // ZglosBlad of an error's text, unless the error is the stop itself.
  void ZglosBlad(const std::string& tekst, const std::exception& przyczyna);
  void PostepStart(int pozycja, int maksimum);
  void PostepKrok();
  void OglosEtap(int kodEtapu);
  // Saves the run log: the working log when `pracuje`, otherwise the dated
  // final log (only with the detailed log on). Raises sys::FileError, also
  // when the log directory is not one to write to (BladKataloguLogu), which
  // the run log then says in a line of its own.
  void ZapiszLog(bool pracuje);
  // The run has started as its configuration's own (its lock is taken): the
  // working log is its to write, also when it is stopped before its first
  // save. A run refused at its start never touches another run's file.
  void ZajmijLogRoboczy() { logRoboczyNasz_ = true; }

  // The end of the run, on the main thread: abort block (and the working log
  // this run has written saved again, so that it ends with it), final log,
  // working log removed, WM_IMPORT_KONIEC to the host.
  void ZakonczImport();
  // The end message found no host window: nobody will send TERMINATED or
  // KONIEC. Main thread, after ZakonczImport.
  bool HostOdszedl() const { return hostOdszedl_; }

  // Log file names.
  std::string PrefiksLogu() const;
  std::string CzescOddzialu() const;
  std::string KatalogLogu() const;
  // Why no log file may be written to Opcje.Katalog1: it is empty, or not an
  // absolute path, which would put the files wherever the program happens to
  // run. Empty when the directory is one to write to.
  std::string BladKataloguLogu() const;

  int IdOddzialu = 0;
  // Distinct reject texts already sent to the host in this run.
  std::unordered_set<std::string> ListaOdrzutow;
  std::vector<std::string> BuforLogu;
  int PostepPozycja = 0;
  int PostepMaksimum = 0;
  int PostepKrokCo = 0;
  int KodOperacji;
  int TypProgramu;
  TOpcjeGImp Opcje;
  std::uint32_t StartTick = 0;

 protected:
  TKanalHosta& Kanal() { return *kanal_; }

 private:
  void Watek();
  void Sledz(const std::string& krok);
  void ZapiszPlikLogu(const std::string& czescNazwy);
  void WyslijKoniec(int wynik);

  std::unique_ptr<TKanalHosta> kanal_;
  TZalegleWiersze* zalegle_ = nullptr;
  std::atomic<bool> przerwany_{false};
  std::atomic<bool> zakonczony_{false};
  bool uruchomiony_ = false;
  bool logRoboczyNasz_ = false;
  bool bladKataloguZgloszony_ = false;
  bool hostOdszedl_ = false;
  std::thread watek_;
  win::MessageLoop* petla_ = nullptr;
  std::function<void()> poZakonczeniu_;
};

// Milliseconds since an arbitrary start, as the 32-bit tick counter the run
// times are measured with.
std::uint32_t LicznikTaktow();
