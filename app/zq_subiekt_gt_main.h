// The control window: the importer's only window and its command post. The
// host finds it by its caption and drives it with INI, START, TERMINATE,
// TERMINATED and KONIEC; outside debug mode it closes the program at the
// first idle tick with no import thread. Main thread only.
//
// TERMINATE sets the thread's stop flag and cancels the Solvo call it may be
// waiting on, again each second until the thread has ended, so that a stop
// never waits for a call's answer.
//
// TERMINATED only makes the window forget its thread: a thread that still
// works goes on with the shared connection and the source module. Until it
// has ended the window does not close, refuses START and holds back
// KONIEC's update of the configuration row.
//
// Two ends come without the host: a host whose window has gone when the end
// message is sent, and SIGTERM or SIGINT, which stop the run as TERMINATE
// does. Either way the thread's end counts as TERMINATED and KONIEC, and the
// program ends.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "importcore/opcje_gimp.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "targetdb/dm_zq.h"

class TDMImportSubiekt;
class TThSubiektImp;
class TWatkiImportu;

class TZQSubiektGTMain {
 public:
  static constexpr int kOkresTimeraIdle = 10000;
  // How often a stopped run's waiting Solvo call is cancelled again.
  static constexpr int kOkresAnulowania = 1000;

  // The creation handler: process formats, debug mode, the database name
  // parts, visibility and caption.
  explicit TZQSubiektGTMain(win::MessageLoop& petla);
  ~TZQSubiektGTMain();
  TZQSubiektGTMain(const TZQSubiektGTMain&) = delete;
  TZQSubiektGTMain& operator=(const TZQSubiektGTMain&) = delete;

  // The modules created after the window, and the register that owns the
  // import threads; all three outlive the window's last message. The window
  // then starts receiving messages under its caption: raises
  // std::system_error when its endpoint cannot be made.
  void Podlacz(TDMZQ& dmzq, TDMImportSubiekt& dmImport, TWatkiImportu& watki);

  const std::string& Caption() const { return caption_; }
  const TNazwaBazy& NazwaBazy() const { return nazwaBazy_; }
  bool TrybDebug() const { return trybDebug_; }
  bool Visible() const { return visible_; }
  void Pokaz(bool widoczne) { visible_ = widoczne; }

  // In debug mode one line "hh:nn:ss:zzz text" in the memo; otherwise nothing.
  void LogujOkno(const std::string& tekst);
  const std::vector<std::string>& Memo() const { return memo_; }

  // The message handlers; each returns the message's result.
  std::int64_t Obsluz(const win::Message& m);
  void INI(std::int64_t wParam, std::int64_t lParam);
  std::int64_t START(std::int64_t wParam, std::int64_t lParam);
  void TERMINATE();
  void TERMINATED();
  void KONIEC();
  // SIGTERM or SIGINT: TERMINATE, and the end of the program once no thread
  // works any more.
  void Sygnal();

  // Closes the window unless an import thread is registered or still works;
  // closing ends the message loop, and with it the program.
  void Zamknij();
  bool Zamkniete() const { return zamkniete_; }

  TOpcjeGImp Opcje;

 private:
  void TimerIdleTimer();
  void AnulujWywolanieSolvo();
  void DodajDoMemo(const std::string& linia);
  void ZapiszCzasyUruchomienia(TThSubiektImp& watek);
  void WyzerujUruchomienie(std::int32_t idKonfImport);
  void PoZakonczeniuWatku(bool hostOdszedl);
  void PrzerwijCzekanieNaZrodlo();
  void ZakonczBezHosta();

  win::MessageLoop& petla_;
  win::MessageLoop::TimerId timerIdle_ = 0;
  win::MessageLoop::TimerId timerAnulowania_ = 0;  // 0: none
  bool trybDebug_ = false;
  bool visible_ = false;
  bool zamkniete_ = false;
  std::string caption_;
  TNazwaBazy nazwaBazy_;
  std::vector<std::string> memo_;
  std::unique_ptr<win::Window> okno_;
  // The thread of the last START; cleared by TERMINATED. Owned by watki_.
  TThSubiektImp* WatekImportu = nullptr;
  // The configuration whose KONIEC came while a thread still worked on the
  // shared connection; its update waits for the thread's end.
  std::optional<std::int32_t> koniecOczekuje_;
  // A signal asked the program to end.
  bool koniecNaSygnal_ = false;
  TDMZQ* dmzq_ = nullptr;
  TDMImportSubiekt* dmImport_ = nullptr;
  TWatkiImportu* watki_ = nullptr;
};
