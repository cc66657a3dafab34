// Removal of what Subiekt GT no longer has: the invoices of deleted
// customers, removed by Solvo in one call before the headers are read, and
// what the removals of deleted documents and payments share.
#include "subiektgt/usuwanie.h"

#include "importcore/konwencje_importu.h"
#include "platform/odbc/query.h"
#include "platform/text/win1250.h"
#include "subiektgt/th_subiekt_imp.h"
#include "targetdb/dm_zq.h"
#include "targetdb/transakcje.h"

namespace {

constexpr TParametr<TUsuwany> kWejsciaUsunFakture[] = {
    {"ID", Liczba(&TUsuwany::ID)},
};
constexpr TParametr<TUsuwany> kWejsciaUsunZamHead[] = {
    {"AID", Liczba(&TUsuwany::ID)},
    {"AIDOPERATORA", Stala(-1)},
};
constexpr TParametr<TUsuwany> kWejsciaUsunWplate[] = {
    {"AID", Liczba(&TUsuwany::ID)},
    {"AOPCJE", Stala(1)},
};

}  // namespace

constexpr TOpisProcedury<TUsuwany> kProceduraUsunFakture = {{}, -1, -1, kWejsciaUsunFakture};
constexpr TOpisProcedury<TUsuwany> kProceduraUsunZamHead = {{}, -1, -1, kWejsciaUsunZamHead};
constexpr TOpisProcedury<TUsuwany> kProceduraUsunWplate = {{}, -1, -1, kWejsciaUsunWplate};

bool DodajIdZrodla(odbc::Query& zapytanie, const TFppCS& watek, TListaIdZrodla& lista) {
  // Not the phase engine's loop: a row here is only an id to remember. No
  // procedure is called, nothing is counted, logged or committed per row,
  // and a stop must leave the list marked incomplete rather than end a pass.
  for (; !zapytanie.Eof() && !watek.Przerwany(); zapytanie.Next())
    lista.Dodaj(std::to_string(zapytanie.Field(0).AsInteger()));
  return !watek.Przerwany();
}

void TTransakcjeUsuwania::Startuj() {
  StartujTransakcje(T_);
  StartujTransakcje(Transaction_);
}

void TTransakcjeUsuwania::Zatwierdz() {
  ZatwierdzTransakcje(T_);
  ZatwierdzTransakcje(Transaction_);
}

void TTransakcjeUsuwania::Wycofaj() noexcept {
  for (fb::Transaction* t : {&Transaction_, &T_}) {
    try {
      WycofajTransakcje(*t);
    } catch (const std::exception&) {
      // A connection that broke cannot roll back; the server does it.
    }
  }
}

void TTransakcjeUsuwania::Zakoncz(const TFppCS& watek) {
  if (watek.Przerwany()) {
    Wycofaj();
    return;
  }
  Zatwierdz();
}

void TTransakcjeUsuwania::Przerwij(TFppCS& watek, const std::string& tekst,
                                   const std::exception& przyczyna) noexcept {
  Wycofaj();
  try {
    watek.ZglosBlad(tekst, przyczyna);
  } catch (const std::exception&) {
  }
  watek.Terminate();
}

void UstawTekstGdyInny(fb::Query& zapytanie, const std::string& sql) {
  if (text::Trim(sql) != text::Trim(zapytanie.SqlText())) zapytanie.SetSqlText(sql);
}

int TThSubiektImp::UsunFakturyUsunietychKontrahentow() {
  Loguj("  Usuwanie faktur dla usuniętych kontrahentów");
  try {
    StartujTransakcje(dmzq_.Transaction);
    dmzq_.IBSPUFUK.ExecProc();
    const int ilosc = dmzq_.IBSPUFUK.ParamByName("OILOSC").AsInteger();
    ZatwierdzTransakcje(dmzq_.Transaction);
    Loguj("  Usuwanie zakończone, usunięto: " + std::to_string(ilosc) + " faktur");
    return ilosc;
  } catch (const std::exception& e) {
    try {
      WycofajTransakcje(dmzq_.Transaction);
    } catch (const std::exception&) {
      // A connection that broke cannot roll back; the server does it.
    }
    if (!PrzerwanieNaZadanie(e)) {
      ZglosBlad("Wystąpił błąd w czasie usuwania faktur usuniętych kontrahentów!");
      ZglosBlad(TekstWyjatku("Wyjątek", e));
    }
    Terminate();
    throw;
  }
}
