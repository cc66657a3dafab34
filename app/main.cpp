// Program entry: the host starts the importer with the launch switch and the
// Solvo database name; everything after start-up is driven by its messages.
#include <signal.h>

#include <exception>

#include "app/przelaczniki.h"
#include "app/watki_importu.h"
#include "app/zq_subiekt_gt_main.h"
#include "platform/system/signals.h"
#include "platform/window/message_loop.h"
#include "subiektgt/dm_import_subiekt.h"
#include "targetdb/dm_zq.h"
#include "targetdb/komunikat.h"
#include "targetdb/pliki.h"

namespace {

int Uruchom() {
  // Declared before the loop, which watches it until the end.
  sys::SignalDescriptor sygnaly({SIGINT, SIGTERM});
  win::MessageLoop petla;
  TZQSubiektGTMain okno(petla);
  TDMZQ dmzq(okno.NazwaBazy());
  TDMImportSubiekt dmImport(dmzq.BazaDanych);
  // The import threads work on both modules: declared after them, the
  // register waits for its threads before the modules go.
  TWatkiImportu watki;
  okno.Podlacz(dmzq, dmImport, watki);
  try {
    dmzq.DataModuleCreate();
  } catch (const std::exception& e) {
    // Start-up goes on without the Solvo connection; later commands report
    // their own failures.
    PokazKomunikat(e.what());
  }
  okno.Pokaz(PlikIstnieje("debug_import.txt") && WartoscPrzelacznika("SHOW") == "1");
  petla.WatchFd(sygnaly.Fd(), [&sygnaly, &okno] {
    while (sygnaly.Take() != 0) okno.Sygnal();
  });
  petla.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread exists, the Firebird client's included: every thread
  // then leaves SIGINT and SIGTERM to the main loop, which stops the run.
  sys::BlockSignals({SIGINT, SIGTERM});
  UstawArgumenty(argc, argv);
  if (LiczbaArgumentow() < 2 || !JestPrzelacznik("wrotka")) return 0;
  try {
    return Uruchom();
  } catch (const std::exception& e) {
    // Without its window (its endpoint could not be made) or its message
    // loop the program cannot be driven at all.
    PokazKomunikat(e.what());
    return 1;
  }
}
