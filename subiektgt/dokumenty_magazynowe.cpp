/*
 * Imports Subiekt GT's warehouse document headers into Solvo through SP_IMPORTUJMAGHEAD.
 * TThSubiektImp::ImportujMagHead builds a TFazaMagHead over qMH and IBSPMH and hands it to
 * UruchomFaze. The phase's hooks share state: PoStarcie sets poczatek_, which PrzedOtwarciem binds
 * as :LastImport. Otwarte creates pola_, which Wypelnij reads each row through. PrzedWywolaniem
 * then imports the payer, and Wywolaj or the prepared Procedura sends the record. Every row starts
 * as a copy of the template wzor_, so fields that no row column feeds keep their defaults.
 */
#include "subiektgt/dokumenty_magazynowe.h"

#include <optional>

#include "importcore/faza.h"
#include "platform/odbc/query.h"
#include "platform/text/win1250.h"
#include "subiektgt/dm_import_subiekt.h"
#include "subiektgt/dokumenty.h"
#include "subiektgt/uruchom_faze.h"

namespace {

// The text stops at WHERE 0=0 so that every condition of the filter can begin with AND.
// ZapytanieMagHead appends the filter and the ORDER BY.
constexpr const char* kZapytanieMagHead =
    "SELECT\r\n"
    "  DOK.DOK_ID,\r\n"
    "  DOK.DOK_TYP,\r\n"
    "  DOK.DOK_PLATNIKID,\r\n"
    "  DOK.DOK_NRPELNY,\r\n"
    "  DOK.DOK_NR,\r\n"
    "  DOK.DOK_NRPELNYORYG,\r\n"
    "  DOK.DOK_MAGID,\r\n"
    "  DOK.DOK_DODOKID,\r\n"
    "  DOK.DOK_WARTNETTO,\r\n"
    "  DOK.DOK_WARTVAT,\r\n"
    "  DOK.DOK_DATAWYST,\r\n"
    "  DOK.DOK_UWAGI\r\n"
    "FROM DBO.DOK__DOKUMENT DOK\r\n"
    "WHERE 0=0\r\n";

// The counters, in the summary's order.
enum TLicznikMagHead : int { kNowych, kStarych, kZaktualizowanych };

// Solvo tells two kinds of update apart; a document of the second kind is
// counted but not cached, so that its lines find it in Solvo by its link.
constexpr TWynikFazy kWynikiMagHead[] = {
    {0, kNowych, "MH DOD: ", nullptr, true},
    {1, kStarych, "MH STA: ", nullptr, true},
    {2, kZaktualizowanych, "MH AKT1: ", nullptr, true},
    {3, kZaktualizowanych, "MH AKT2: ", nullptr, false},
};

// Both kinds of update, 2 and 3, count into kZaktualizowanych, so the summary shows one total for
// updated documents.
constexpr TPozycjaPodsumowania kPodsumowanieMagHead[] = {
    {"  Nowych: ", kNowych},
    {", starych: ", kStarych},
    {", zaktualizowanych: ", kZaktualizowanych},
};

// The fixed description the phase engine works from: the option that selects the phase, its log
// texts, results and summary, and kMagHead as the cache list that holds the headers for their
// lines.
constexpr TOpisFazy kFazaMagHead = {
    .opcja = &TOpcjeGImp::ImportMagazynowych,
    .liniaStartu = "Rozpoczynam import nagłówków dokumentów magazynowych ...",
    .naglowekKolumn =
        "AKCJA NUMERDOKUMENTU IDZEWNETRZNE IDKONTRAHENTAZEWNETRZNE IDKONTRAHENTASOLVO IDSOLVO",
    .naglowekWyjatku = "Wyjątek(1)",
    .wyniki = kWynikiMagHead,
    .podsumowanie = kPodsumowanieMagHead,
    .listaCache = TImportCache::kMagHead,
    .jednostkaTempa = "dokumentów",
};

// Read by position: kProceduraMagHead takes index 0 as the Solvo id and index 1 as the action.
constexpr const char* kWyjsciaMagHead[] = {"OIDDOKUMENTUMAG", "OAKCJA"};
using M = TMagHead;
using O = TOpcjeGImp;
// The inputs in the order they are passed by position. AIDKOREKTYZWEW, AIDMAGAZYN_DOCELOWY,
// AIDETAPU, AIDOPERATORA, AIDPRACOWNIKA, ADODATKOWE and ANUMERDOKZEWHANDL are never set from a
// row, so they always go with TMagHead's defaults.
constexpr TParametr<M> kWejsciaMagHead[] = {
    {"AIDSYSTEM", System()},
    {"AIDTABELIKONTRAHENT", Stala(kTabelaKontrahent)},
    {"AIDTABELIKONTRAHENTZEW", Stala(kTabelaKontrahent)},
    {"AIDKONTRAHENTZEW", Tekst(&M::AIDKONTRAHENTZEW, 100)},
    {"AIDKONTRAHENTA", Liczba(&M::AIDKONTRAHENTA)},
    {"AIDTABELIDOKUMENTYMAG", Stala(kTabelaMagHead)},
    {"AIDTABELIDOKUMENTYMAGZEW", Stala(kTabelaMagHead)},
    {"AIDDOKUMENTYMAGZEW", Tekst(&M::AIDDOKUMENTYMAGZEW, 100)},
    {"AIDKOREKTYZWEW", Tekst(&M::AIDKOREKTYZWEW, 100)},
    {"ANUMERDOKZEW", Tekst(&M::ANUMERDOKZEW, 50)},
    {"AWERSJAZRODLA", Opcja(&O::WersjaZrodla)},
    {"AIDMAGAZYN", Liczba(&M::AIDMAGAZYN)},
    {"AIDMAGAZYN_DOCELOWY", Liczba(&M::AIDMAGAZYN_DOCELOWY)},
    {"AIDTYPU", Liczba(&M::AIDTYPU)},
    {"AIDTABELIFAKHEAD", Stala(kTabelaFakHead)},
    {"AIDTABELIFAKHEADZEW", Stala(kTabelaFakHead)},
    {"AFAKHEADZEW", Tekst(&M::AFAKHEADZEW, 100)},
    {"AIDFAKHEAD", Liczba(&M::AIDFAKHEAD)},
    {"ANUMER", Liczba(&M::ANUMER)},
    {"ANUMER_STR", Tekst(&M::ANUMER_STR, 30)},
    {"ADATADOKUMENTU", Data(&M::ADATADOKUMENTU)},
    {"AIDOPERATORA", Liczba(&M::AIDOPERATORA)},
    {"AIDPRACOWNIKA", Liczba(&M::AIDPRACOWNIKA)},
    {"ANETTO", Kwota(&M::ANETTO)},
    {"AVAT", Kwota(&M::AVAT)},
    {"AUWAGI", TekstCaly(&M::AUWAGI)},
    {"ADODATKOWE", TekstCaly(&M::ADODATKOWE)},
    {"AIDKONFIMPORT", Opcja(&O::IdKonfImport)},
    {"AOPCJE", Stala(0)},
    {"ASUFIX", Tekst(&M::ASUFIX, 10)},
    {"AIDETAPU", Liczba(&M::AIDETAPU)},
    {"ADOKUMENTMOPIS", Tekst(&M::ADOKUMENTMOPIS, 250)},
    {"ANUMERDOKZEWHANDL", Tekst(&M::ANUMERDOKZEWHANDL, 30)},
};

// The columns of qMH, looked up once the query is open; each reads the
// current row.
struct TPolaMagHead {
  // The twelve names match the twelve columns of kZapytanieMagHead's select list one to one, so a
  // column added there needs its lookup added here.
  explicit TPolaMagHead(const odbc::Query& q)
      : DOK_ID(q.FieldByName("DOK_ID")),
        DOK_TYP(q.FieldByName("DOK_TYP")),
        DOK_PLATNIKID(q.FieldByName("DOK_PLATNIKID")),
        DOK_NRPELNY(q.FieldByName("DOK_NRPELNY")),
        DOK_NR(q.FieldByName("DOK_NR")),
        DOK_NRPELNYORYG(q.FieldByName("DOK_NRPELNYORYG")),
        DOK_MAGID(q.FieldByName("DOK_MAGID")),
        DOK_DODOKID(q.FieldByName("DOK_DODOKID")),
        DOK_WARTNETTO(q.FieldByName("DOK_WARTNETTO")),
        DOK_WARTVAT(q.FieldByName("DOK_WARTVAT")),
        DOK_DATAWYST(q.FieldByName("DOK_DATAWYST")),
        DOK_UWAGI(q.FieldByName("DOK_UWAGI")) {}

  odbc::Field DOK_ID, DOK_TYP, DOK_PLATNIKID, DOK_NRPELNY, DOK_NR, DOK_NRPELNYORYG, DOK_MAGID,
      DOK_DODOKID, DOK_WARTNETTO, DOK_WARTVAT, DOK_DATAWYST, DOK_UWAGI;
};

// A document as the engine handles it: the record, and the payer to import.
struct TDokumentMagazynowy {
  // The record sent to the procedure. Wypelnij starts it from the phase's template and
  // PrzedWywolaniem adds the payer's Solvo id.
  TMagHead mh;
  std::int32_t idPlatnika = 0;  // DOK_PLATNIKID, 0 when NULL
};

// Holds references to the thread, qMH and IBSPMH. It lives only inside ImportujMagHead, which
// keeps those references valid.
class TFazaMagHead final : public TFaza<TDokumentMagazynowy> {
 public:
  // wzor_ is prepared once per phase. Its date, the moment of creation, is overwritten from
  // DOK_DATAWYST for every row.
  TFazaMagHead(TThSubiektImp& watek, odbc::Query& qMH, fb::StoredProc& IBSPMH)
      : TFaza(kFazaMagHead), watek_(watek), qMH_(qMH), IBSPMH_(IBSPMH) {
    PrzygotujMagHead(wzor_);
  }

  // After an interruption, poczatek_ stays 0 and nothing is logged. Otherwise the start is
  // computed from the options and the current time, and that same value is later bound as
  // :LastImport.
  void PoStarcie() override {
    if (watek_.Przerwany()) return;
    poczatek_ = PoczatekOkresuAnalizy(watek_.Opcje, dt::Now());
    watek_.Loguj("  Analiza dokumentów od: " + DataICzasAnalizy(poczatek_));
  }
  // The single-record flag is not used: the statement is the same for every run, and the filter
  // has no DOK_ID bound.
  std::string Zapytanie(bool) const override {
    return ZapytanieMagHead(FiltrMagazynowych(watek_.TypyMagazynowe, watek_.WybraneMagazyny));
  }
  // Binds the value PoStarcie computed; the filter's last condition refers to it.
  void PrzedOtwarciem() override { qMH_.ParamByName("LastImport").SetDateTime(poczatek_); }
  // The column set is rebuilt at every open, replacing any earlier one.
  void Otwarte() override { pola_.emplace(qMH_); }
  std::int64_t Wypelnij(TDokumentMagazynowy& d) override;
  // Imports the payer before the document so that AIDKONTRAHENTA carries its Solvo id. It returns
  // nullopt for every document.
  std::optional<int> PrzedWywolaniem(TDokumentMagazynowy& d) override {
    // Every document asks, a document without a payer too: it gets -1.
    d.mh.AIDKONTRAHENTA = watek_.ImportujKontrahentow(d.idPlatnika);
    return std::nullopt;
  }
  // The returned OAKCJA, from 0 to 3, is one of the results in kWynikiMagHead, and idSolvo
  // receives OIDDOKUMENTUMAG.
  int Wywolaj(const TDokumentMagazynowy& d, std::int32_t& idSolvo) override {
    return ZapiszMagHead(IBSPMH_, kIdSystemuSubiekt, watek_.Opcje, idSolvo, d.mh);
  }
  // The prepared form of the same call. The member pointer lets it reach the TMagHead inside each
  // TDokumentMagazynowy.
  std::unique_ptr<TProceduraFazy<TDokumentMagazynowy>> Procedura() override {
    return ProceduraFazy(IBSPMH_, kProceduraMagHead, {watek_.Opcje, kIdSystemuSubiekt},
                         &TDokumentMagazynowy::mh);
  }
  // Columns after AKCJA in naglowekKolumn's order: full number, source id, payer's source id,
  // payer's Solvo id, Solvo id.
  std::string Kolumny(const TDokumentMagazynowy& d, std::int32_t idSolvo) const override {
    const TMagHead& m = d.mh;
    return TekstKolumn({m.ANUMERDOKZEW, m.AIDDOKUMENTYMAGZEW, m.AIDKONTRAHENTZEW,
                        std::to_string(m.AIDKONTRAHENTA), std::to_string(idSolvo)});
  }
  // Full number and source id joined by a blank, for example "WZ 12/A" with id 345 gives "WZ 12/A
  // 345". The Solvo id is not part of the key.
  std::string Klucz(const TDokumentMagazynowy& d, std::int32_t) const override {
    return d.mh.ANUMERDOKZEW + " " + d.mh.AIDDOKUMENTYMAGZEW;
  }

 private:
  TThSubiektImp& watek_;
  odbc::Query& qMH_;
  fb::StoredProc& IBSPMH_;
  // The starting record that every row is copied from.
  TMagHead wzor_;
  // The analysis start; it is 0 until PoStarcie sets it.
  dt::DateTime poczatek_ = 0;
  // Empty until Otwarte runs; Wypelnij dereferences it.
  std::optional<TPolaMagHead> pola_;
};

// Returns DOK_ID as the row's id.
std::int64_t TFazaMagHead::Wypelnij(TDokumentMagazynowy& d) {
  const TPolaMagHead& p = *pola_;
  // Copying the template resets every field of the previous document, so nothing carries over from
  // one row to the next.
  d = TDokumentMagazynowy{.mh = wzor_, .idPlatnika = p.DOK_PLATNIKID.AsInteger()};
  TMagHead& m = d.mh;
  const std::int32_t dokId = p.DOK_ID.AsInteger();
  const std::int32_t typ = p.DOK_TYP.AsInteger();

  m.AIDDOKUMENTYMAGZEW = std::to_string(dokId);
  // ASUFIX is empty for a type that is not listed. ANUMER_STR strips the abbreviation from the
  // full number: "PZ 17/MAG" with "PZ" gives "17/MAG".
  m.ASUFIX = SkrotTypu(typ);
  m.ANUMER = p.DOK_NR.AsInteger();
  m.ANUMERDOKZEW = text::Trim(p.DOK_NRPELNY.AsString());
  m.ANUMER_STR = NumerBezPrzedrostka(m.ANUMERDOKZEW, m.ASUFIX);
  m.ADATADOKUMENTU = p.DOK_DATAWYST.AsDateTime();
  // The payer's source id as text; its Solvo id is filled in later by PrzedWywolaniem.
  m.AIDKONTRAHENTZEW = text::Trim(p.DOK_PLATNIKID.AsString());
  // The warehouse's Solvo id is looked up by DOK_MAGID in this run's cache.
  watek_.Cache.Znajdz(TImportCache::kMagazyny, p.DOK_MAGID.AsInteger(), m.AIDMAGAZYN);
  // A PZ (10) gives 3, a WZ (11) gives 0, and any other type gives -1.
  m.AIDTYPU = TypMagazynowego(typ);
  // The invoice the document belongs to: its Solvo id when this run
  // imported it; otherwise Solvo may still know it by its source id.
  m.AFAKHEADZEW = text::Trim(p.DOK_DODOKID.AsString());
  watek_.Cache.Znajdz(TImportCache::kFakHead, p.DOK_DODOKID.AsInteger(), m.AIDFAKHEAD);
  m.ANETTO = p.DOK_WARTNETTO.AsFloat();
  m.AVAT = p.DOK_WARTVAT.AsFloat();
  m.AUWAGI = p.DOK_UWAGI.AsString();
  m.ADOKUMENTMOPIS = p.DOK_NRPELNYORYG.AsString();
  return dokId;
}

}  // namespace

// Defined outside the anonymous namespace so that the header's extern declaration refers to it.
// The indexes 0 and 1 point into kWyjsciaMagHead: OIDDOKUMENTUMAG and OAKCJA.
constexpr TOpisProcedury<TMagHead> kProceduraMagHead = {kWyjsciaMagHead, 0, 1, kWejsciaMagHead};

// Assigning a fresh TMagHead clears every field, including the strings, before the date is set to
// the moment of the call.
void PrzygotujMagHead(TMagHead& magHead) {
  magHead = TMagHead{};
  magHead.ADATADOKUMENTU = dt::Now();
}

// FiltrFaktur adds the DOK_ID condition only for an id above 0, so passing 0 leaves it out.
std::string FiltrMagazynowych(const std::vector<int>& typyMagazynowe,
                              const std::vector<std::int32_t>& wybraneMagazyny) {
  // The invoices' filter without its bound on the document id.
  return FiltrFaktur(typyMagazynowe, wybraneMagazyny, 0);
}

// Ordering by DOK_ID hands the documents to the phase in ascending source id.
std::string ZapytanieMagHead(const std::string& filtr) {
  return kZapytanieMagHead + filtr + "\r\nORDER BY DOK.DOK_ID";
}

std::int32_t TypMagazynowego(int dokTyp) {
  switch (dokTyp) {
    case 10:
      return 3;
    case 11:
      return 0;
    default:
      return -1;
  }
}

// Example: with numer "pz 17/MAG" and sufix "PZ", the prefix "PZ " matches the upper-cased number,
// so the result is "17/MAG", with its case kept and text::FirstChars limiting it to 30. An empty
// sufix makes the prefix a single blank.
std::string NumerBezPrzedrostka(const std::string& numer, const std::string& sufix) {
  const std::string przedrostek = text::UpperWin1250(sufix) + " ";
  // rfind from position 0 only tests whether the upper-cased number begins with the prefix.
  if (text::UpperWin1250(numer).rfind(przedrostek, 0) != 0) return numer;
  return text::FirstChars(std::string_view(numer).substr(przedrostek.size()), 30);
}

int ZapiszMagHead(fb::StoredProc& IBSPMH, int idSystemu, const TOpcjeGImp& opcje,
                  std::int32_t& idSolvo, const TMagHead& magHead) {
  return WywolajProcedure(IBSPMH, kProceduraMagHead, {opcje, idSystemu}, magHead, idSolvo);
}

// The phase and the references it holds live only for this call.
void TThSubiektImp::ImportujMagHead() {
  TFazaMagHead faza(*this, dm_.qMH, dmzq_.IBSPMH);
  UruchomFaze(faza, dm_.qMH, -1);
}
