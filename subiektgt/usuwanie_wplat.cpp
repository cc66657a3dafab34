// Removal of deleted payments: the payments of the analysis window this
// import brought into Solvo whose settlement Subiekt GT no longer has are
// deleted, in one pass, with the paid amount of their invoices brought down
// (TThSubiektImp::UsunWplaty).
#include "subiektgt/usuwanie_wplat.h"

#include "importcore/bledy.h"
#include "importcore/konwencje_importu.h"
#include "subiektgt/dm_import_subiekt.h"
#include "subiektgt/th_subiekt_imp.h"
#include "subiektgt/usuwanie.h"
#include "targetdb/dm_zq.h"

const char* const kWplatySolvo =
    "SELECT \r\n"
    "  FW.ID, IE.IDOUT \r\n"
    "FROM FAKWPLATY FW \r\n"
    "JOIN IMPEKSP IE ON \r\n"
    "  FW.ID = IE.IDLICZ AND \r\n"
    "  IE.IDTABELI = :IDTABELI AND \r\n"
    "  IE.IDSYSTEMOUT = :IDSYSTEMOUT AND \r\n"
    "  IE.WERSJAZRODLA = :WERSJAZRODLA \r\n"
    "WHERE FW.DATAWPLATY >= :DATAOD";

std::vector<std::string> ZapytanieRozliczen() {
  return {"SELECT NZS_ID", "FROM DBO.NZ_FINANSESPLATA", "WHERE NZS_DATA >= :DATAOD"};
}

namespace {

// "class - message", as the payment removal reports its errors.
std::string KlasaITekst(const std::exception& e) { return NazwaKlasyBledu(e) + " - " + e.what(); }

// One pass of the payment removal.
class TUsuwanieWplat {
 public:
  TUsuwanieWplat(TThSubiektImp& watek, TDMImportSubiekt& dm, TDMZQ& dmzq)
      : watek_(watek),
        qFW_(dm.qFW),
        IBQ_(dm.IBQ),
        IBSPUW_(dmzq.IBSPUW),
        transakcje_(dm.T, dmzq.Transaction) {}

  void Wykonaj();

 private:
  // Fills the list with the settlements of the window; false when the
  // thread was stopped meanwhile.
  bool CzytajZrodlo(dt::DateTime od);
  void UsunZSolvo(dt::DateTime od);

  TThSubiektImp& watek_;
  odbc::Query& qFW_;
  fb::Query& IBQ_;
  fb::StoredProc& IBSPUW_;
  TTransakcjeUsuwania transakcje_;
  TListaIdZrodla lista_;
  int licznik_ = 0;
};

void TUsuwanieWplat::Wykonaj() {
  if (!watek_.Opcje.ImportSprzedazy && !watek_.Opcje.ImportZakupu) return;
  licznik_ = 0;
  watek_.Loguj("Rozpoczynam usuwanie wpłat skasowanych ...");
  const dt::DateTime od = PoczatekOkresuAnalizy(watek_.Opcje, dt::Now());
  bool przeczytane = false;
  try {
    przeczytane = CzytajZrodlo(od);
  } catch (const std::exception& e) {
    qFW_.Close();
    watek_.ZglosBlad("Wyjątek(1): " + KlasaITekst(e), e);
    watek_.Terminate();
    return;
  }
  if (przeczytane) UsunZSolvo(od);
  if (!watek_.Przerwany()) watek_.Loguj("  Usunięto: " + std::to_string(licznik_));
}

bool TUsuwanieWplat::CzytajZrodlo(dt::DateTime od) {
  qFW_.SetSql(ZapytanieRozliczen());
  qFW_.ParamByName("DATAOD").SetDateTime(od);
  qFW_.Open();
  watek_.LogujDoPliku("  Rekordów do analizy FK: " + std::to_string(qFW_.FetchAll()));
  const bool przeczytane = DodajIdZrodla(qFW_, watek_, lista_);
  qFW_.Close();
  lista_.Sortuj();
  return przeczytane;
}

void TUsuwanieWplat::UsunZSolvo(dt::DateTime od) {
  try {
    transakcje_.Startuj();
    IBQ_.SetSqlText(kWplatySolvo);
    IBQ_.ParamByName("IDTABELI").SetInteger(kTabelaFakWplaty);
    IBQ_.ParamByName("IDSYSTEMOUT").SetInteger(kIdSystemuSubiekt);
    IBQ_.ParamByName("WERSJAZRODLA").SetInteger(watek_.Opcje.WersjaZrodla);
    IBQ_.ParamByName("DATAOD").SetDateTime(od);
    IBQ_.Open();
    const int wierszy = IBQ_.FetchAll();
    watek_.LogujDoPliku("  Rekordów do analizy Solvo: " + std::to_string(wierszy));
    watek_.LogujSzczegolowo("AKCJA IDSOLVO IDZEWNETRZNE");
    watek_.PostepStart(0, wierszy);
    // Not the phase engine's loop: these rows are Solvo's own payments (a
    // Firebird query), each kept or deleted by the source's settlements;
    // the pass commits once at its end, both transactions together, or a
    // stop takes it all back.
    for (; !IBQ_.Eof() && !watek_.Przerwany(); IBQ_.Next()) {
      const std::string idOut = IBQ_.Field(1).AsString();
      if (!lista_.Zawiera(idOut)) {
        const std::int32_t id = IBQ_.Field(0).AsInteger();
        WykonajProcedure(IBSPUW_, kProceduraUsunWplate, {watek_.Opcje, kIdSystemuSubiekt},
                         TUsuwany{id});
        ++licznik_;
        watek_.LogujSzczegolowo("FW DEL: \"" + std::to_string(id) + "\" \"" + idOut + "\"");
      }
      watek_.PostepKrok();
    }
    IBQ_.Close();
    transakcje_.Zakoncz(watek_);
  } catch (const std::exception& e) {
    IBQ_.Close();
    transakcje_.Przerwij(watek_, "Wystąpił problem w czasie usuwania wpłat: " + KlasaITekst(e), e);
  }
}

}  // namespace

void TThSubiektImp::UsunWplaty() { TUsuwanieWplat(*this, dm_, dmzq_).Wykonaj(); }
