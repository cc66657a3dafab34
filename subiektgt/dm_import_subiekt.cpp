/*
 * Builds the source data module and opens, closes or interrupts its Subiekt GT connection. All
 * eleven source queries run on DB_Subiekt, while IBQ and IBQ_KONFIMPORT run in T on the Solvo
 * database. A connect first closes any earlier connection, then sets the data source, credentials
 * and limits before opening.
 */
#include "subiektgt/dm_import_subiekt.h"

#include "subiektgt/cisza_zrodla.h"

TDMImportSubiekt::TDMImportSubiekt(fb::Database& bazaSolvo)
    : T(&bazaSolvo, fb::EndAction::Rollback),
      IBQ_KONFIMPORT(&bazaSolvo, &T),
      IBQ(&bazaSolvo, &T),
      qTW(&DB_Subiekt),
      qKH(&DB_Subiekt),
      qFH(&DB_Subiekt),
      qFD(&DB_Subiekt),
      qFW(&DB_Subiekt),
      qKO(&DB_Subiekt),
      qZH(&DB_Subiekt),
      qZD(&DB_Subiekt),
      qMG(&DB_Subiekt),
      qMH(&DB_Subiekt),
      qMD(&DB_Subiekt) {
  // With a no-wait read-committed transaction, a lock conflict in Solvo raises an error at once
  // instead of blocking.
  T.options = fb::TransactionOptions::ReadCommittedNoWait();
}

bool TDMImportSubiekt::PolaczZSubiektem(const TOpcjeGImp& opcje, std::string& tekstBledu,
                                        const std::function<void(const std::string&)>& logujOkno) {
  tekstBledu.clear();
  if (!opcje.KonfiguracjaWczytana) return false;
  try {
    DB_Subiekt.Close();
    DB_Subiekt.dataSource = opcje.Serwer;
    DB_Subiekt.params = {"USER NAME=" + opcje.Login, "PASSWORD=" + opcje.Haslo,
                         "BLOBS TO CACHE=65535", "BLOB SIZE=999"};
    // The environment is read again at every connect, so a changed variable takes effect at the
    // next START.
    const TLimityZrodla limity = LimityZrodla();
    DB_Subiekt.silenceLimit = limity.cisza;
    DB_Subiekt.loginLimit = limity.logowanie;
    DB_Subiekt.Open();
    return true;
  } catch (const std::exception& e) {
    tekstBledu = e.what();
    if (logujOkno) logujOkno("SUB " + tekstBledu);
    return false;
  }
}

void TDMImportSubiekt::ZamknijSubiekta() noexcept { DB_Subiekt.Close(); }

void TDMImportSubiekt::PrzerwijCzekanieNaSubiekta() noexcept { DB_Subiekt.Interrupt(); }
