#include "app/zq_subiekt_gt_main.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/formaty_procesu.h"
#include "app/konfiguracja.h"
#include "app/watki_importu.h"
#include "importcore/komunikaty_okna.h"
#include "targetdb/pliki.h"
#include "app/przelaczniki.h"
#include "importcore/kanal_hosta.h"
#include "platform/system/files.h"
#include "platform/time/formats.h"
#include "subiektgt/dm_import_subiekt.h"
#include "subiektgt/th_subiekt_imp.h"
#include "targetdb/transakcje.h"

namespace {

// The kind of object the run lock is taken on: an import configuration.
constexpr int kTypObiektuKonfiguracjaImportu = 105;

}  // namespace

TZQSubiektGTMain::TZQSubiektGTMain(win::MessageLoop& petla) : petla_(petla) {
  UstawFormatyProcesu();
  trybDebug_ = PlikIstnieje("debug_import.txt");
  nazwaBazy_.DBHOST = WartoscPrzelacznika("DBHOST");
  nazwaBazy_.DBPATH = WartoscPrzelacznika("DBPATH");
  nazwaBazy_.DBFILE = WartoscPrzelacznika("DBFILE");
  visible_ = trybDebug_ && WartoscPrzelacznika("SHOW") == "1";
  caption_ = sys::ExecutablePath() + "#" + WartoscPrzelacznika("ID");
  timerIdle_ = petla_.SetTimer(kOkresTimeraIdle, [this] { TimerIdleTimer(); });
}

TZQSubiektGTMain::~TZQSubiektGTMain() {
  petla_.KillTimer(timerIdle_);
  petla_.KillTimer(timerAnulowania_);
  okno_.reset();
}

void TZQSubiektGTMain::Podlacz(TDMZQ& dmzq, TDMImportSubiekt& dmImport, TWatkiImportu& watki) {
  dmzq_ = &dmzq;
  dmImport_ = &dmImport;
  watki_ = &watki;
  okno_ = std::make_unique<win::Window>(petla_, caption_,
                                        [this](const win::Message& m) { return Obsluz(m); });
}

void TZQSubiektGTMain::DodajDoMemo(const std::string& linia) {
  memo_.push_back(linia);
  // A shown window's memo is the terminal the program runs in.
  if (visible_) {
    std::fputs((linia + "\n").c_str(), stdout);
    std::fflush(stdout);
  }
}

void TZQSubiektGTMain::LogujOkno(const std::string& tekst) {
  if (!trybDebug_) return;
  DodajDoMemo(formats::FormatDateTime("hh:nn:ss:zzz", dt::Now()) + " " + tekst);
}

std::int64_t TZQSubiektGTMain::Obsluz(const win::Message& m) {
  switch (m.msg) {
    case WM_INI:
      INI(m.wParam, m.lParam);
      return 0;
    case WM_START:
      return START(m.wParam, m.lParam);
    case WM_TERMINATE:
      TERMINATE();
      return 0;
    case WM_TERMINATED:
      TERMINATED();
      return 0;
    case WM_KONIEC:
      KONIEC();
      return 0;
    default:
      std::fprintf(stderr, "%s: ignored unknown message 0x%X\n", caption_.c_str(), m.msg);
      return 0;
  }
}

void TZQSubiektGTMain::INI(std::int64_t wParam, std::int64_t lParam) {
  LogujOkno("INI");
  Opcje.IdKonfImport = static_cast<std::int32_t>(std::llabs(lParam));
  Opcje.IdSesji = static_cast<std::int32_t>(wParam);
}

std::int64_t TZQSubiektGTMain::START(std::int64_t wParam, std::int64_t lParam) {
  LogujOkno("START");
  std::int64_t wynik = -1;
  if (WatekImportu != nullptr || watki_->KtorysDziala()) {
    // One import at a time: a thread the host has let go of still works on
    // the source connection that a new START would open anew.
    LogujOkno("START ERROR import już trwa");
    return wynik;
  }
  const auto oknoHosta = static_cast<win::Handle>(lParam);
  // Each START reads its row anew: without a row, nothing of an earlier
  // START's row or lock may carry over into this one.
  TOpcjeGImp odIni;
  odIni.IdSesji = Opcje.IdSesji;
  odIni.IdKonfImport = Opcje.IdKonfImport;
  Opcje = odIni;
  try {
    TThSubiektImp& watek = watki_->Dodaj(std::make_unique<TThSubiektImp>(
        static_cast<int>(wParam), std::make_unique<TKanalOknaHosta>(oknoHosta), *dmzq_,
        *dmImport_));
    WatekImportu = &watek;
    if (watek.KodBleduStartu == 0) WczytajKonfiguracje(dmImport_->IBQ_KONFIMPORT, Opcje);
    if (watek.KodBleduStartu == 0) {
      std::string tekst;
      if (!dmImport_->PolaczZSubiektem(Opcje, tekst,
                                       [this](const std::string& t) { LogujOkno(t); })) {
        watek.KodBleduStartu = 1;
        watek.TekstBleduStartu = tekst;
        watek.Terminate();
      }
    }
    Opcje.CzasStartu = dt::Now();
    if (watek.KodBleduStartu == 0) ZapiszCzasyUruchomienia(watek);
    if (watek.KodBleduStartu == 0) {
      if (!dmzq_->ZalozBlokade(kTypObiektuKonfiguracjaImportu, Opcje.IdKonfImport, Opcje.IdSesji,
                               Opcje.IdBlokady)) {
        LogujOkno("TRWA INNY IMPORT #2");
        watek.KodBleduStartu = 3;
        watek.TekstBleduStartu.clear();
        watek.Terminate();
      }
    }
    wynik = Opcje.IdBlokady;
    watek.IdOddzialu = Opcje.IdOddzialu;
    watek.Opcje = Opcje;
    LogujOkno(watek.KodBleduStartu == 0 ? std::string("START OK")
                                        : "START ERROR " + std::to_string(watek.KodBleduStartu) +
                                              " " + watek.TekstBleduStartu);
    watek.Resume(petla_, [this, &watek] { PoZakonczeniuWatku(watek.HostOdszedl()); });
  } catch (const std::exception& e) {
    LogujOkno("START ERROR");
    LogujOkno(e.what());
    win::SendMessage(oknoHosta, WM_IMPORT_KONIEC, 1, 0);
    wynik = -1;
  }
  return wynik;
}

void TZQSubiektGTMain::ZapiszCzasyUruchomienia(TThSubiektImp& watek) {
  fb::Transaction& T = dmImport_->T;
  fb::Query& IBQ = dmImport_->IBQ;
  try {
    StartujTransakcje(T);
    LogujOkno("CZAS SERWERA: " + formats::DateTimeToStr(Opcje.CzasStartu));
    const dt::DateTime teraz = dt::Now();
    dt::DateTime nastepny = Opcje.DataNastepnego;
    if (teraz > nastepny) nastepny = teraz;
    nastepny += Opcje.InterwalAutoImp;
    IBQ.Close();
    IBQ.SetSql({"UPDATE KONFIMPORT SET ", "  DATAOSTATNIEGO   = :aDATAOSTATNIEGO, ",
                "  DATANASTEPNEGO   = :aDATANASTEPNEGO, ", "  DATAURUCHOMIENA  = :aDATAURUCHOMIENA ",
                "WHERE IdKonfImport = :aIdKonfImport"});
    IBQ.ParamByName("aDATAOSTATNIEGO").SetDateTime(teraz);
    IBQ.ParamByName("aDATANASTEPNEGO").SetDateTime(nastepny);
    IBQ.ParamByName("aDATAURUCHOMIENA").SetDateTime(teraz);
    IBQ.ParamByName("aIdKonfImport").SetInteger(Opcje.IdKonfImport);
    IBQ.ExecSQL();
    ZatwierdzTransakcje(T);
    LogujOkno("CZAS SERWERA ZAPISANO DO BAZY DANYCH");
  } catch (const std::exception& e) {
    try {
      WycofajTransakcje(T);
    } catch (const std::exception&) {
    }
    LogujOkno("TRWA INNY IMPORT #1");
    watek.KodBleduStartu = 2;
    watek.TekstBleduStartu = e.what();
    watek.Terminate();
  }
}

void TZQSubiektGTMain::TERMINATE() {
  LogujOkno("TERMINATE");
  if (!WatekImportu) return;
  WatekImportu->Terminate();
  AnulujWywolanieSolvo();
  PrzerwijCzekanieNaZrodlo();
}

// The phases test the stop between rows; a Solvo call that waits (a lock, a
// link gone silent) is cancelled, so that the run stops now rather than when
// the call comes back. The flag is set first: the cancelled call's error is
// then the stop's, not a fault to report. A call that began after its row's
// test but just before the flag was set finds no cancel waiting for it, so
// the cancel is asked for again each second while the stopped thread works.
// Meanwhile the thread is the only one on the connection: START is refused
// and KONIEC's update waits for the thread's end.
void TZQSubiektGTMain::AnulujWywolanieSolvo() {
  if (!watki_->KtorysDziala()) {
    petla_.KillTimer(std::exchange(timerAnulowania_, 0));
    return;
  }
  dmzq_->BazaDanych.CancelOperation();
  if (timerAnulowania_ == 0)
    timerAnulowania_ = petla_.SetTimer(kOkresAnulowania, [this] { AnulujWywolanieSolvo(); });
}

// The thread sees the stop between rows; one that waits on a source that
// has stopped answering would see it only when the silence limit gives the
// link up. Its read is ended at once; one that begins later ends as soon as
// it begins, until the next START connects again.
void TZQSubiektGTMain::PrzerwijCzekanieNaZrodlo() {
  if (dmImport_) dmImport_->PrzerwijCzekanieNaSubiekta();
}

void TZQSubiektGTMain::TERMINATED() {
  LogujOkno("TERMINATED");
  // A thread that still works is only forgotten; it is freed after its end.
  WatekImportu = nullptr;
  watki_->ZwolnijNiepracujace(nullptr);
}

// After a thread's end handler.
void TZQSubiektGTMain::PoZakonczeniuWatku(bool hostOdszedl) {
  if (hostOdszedl || koniecNaSygnal_) {
    ZakonczBezHosta();
    return;
  }
  watki_->ZwolnijNiepracujace(WatekImportu);
  if (koniecOczekuje_ && !watki_->KtorysDziala()) {
    WyzerujUruchomienie(*std::exchange(koniecOczekuje_, std::nullopt));
    Zamknij();
  }
}

void TZQSubiektGTMain::WyzerujUruchomienie(std::int32_t idKonfImport) {
  fb::Transaction& T = dmImport_->T;
  fb::Query& IBQ = dmImport_->IBQ;
  try {
    StartujTransakcje(T);
    IBQ.Close();
    IBQ.SetSql({"UPDATE KONFIMPORT SET JESTURUCHOMIONY  = null ",
                "WHERE IdKonfImport = :aIdKonfImport"});
    IBQ.ParamByName("aIdKonfImport").SetInteger(idKonfImport);
    IBQ.ExecSQL();
    ZatwierdzTransakcje(T);
  } catch (const std::exception&) {
    try {
      WycofajTransakcje(T);
    } catch (const std::exception&) {
    }
  }
}

void TZQSubiektGTMain::KONIEC() {
  // An import thread, registered or let go of, shares the Solvo connection;
  // while one works the update waits for its end, and so does the close.
  if (watki_->KtorysDziala()) {
    koniecOczekuje_ = Opcje.IdKonfImport;
  } else {
    WyzerujUruchomienie(Opcje.IdKonfImport);
  }
  if (trybDebug_) DodajDoMemo("CLOSE");
  Zamknij();
}

void TZQSubiektGTMain::Sygnal() {
  koniecNaSygnal_ = true;
  TERMINATE();
  // A thread that still works ends first; its end comes back here.
  if (!watki_->KtorysDziala()) ZakonczBezHosta();
}

// Nobody will send TERMINATED and KONIEC: the run's end stands for them.
void TZQSubiektGTMain::ZakonczBezHosta() {
  TERMINATED();
  KONIEC();
}

void TZQSubiektGTMain::TimerIdleTimer() {
  if (!trybDebug_) Zamknij();
}

void TZQSubiektGTMain::Zamknij() {
  if (WatekImportu != nullptr || (watki_ && watki_->KtorysDziala()) || zamkniete_) return;
  zamkniete_ = true;
  petla_.KillTimer(timerIdle_);
  if (dmImport_) dmImport_->ZamknijSubiekta();
  petla_.Quit();
}
