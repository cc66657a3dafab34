/*
 * Imports Subiekt GT's contact persons into Solvo through the procedure behind IBSPKO.
 * TThSubiektImp::ImportujKontakty runs a TFazaKontaktow over qKO; its Zapytanie reads all persons,
 * or adds the PK_ID condition when asked for one. For each row, WypelnijKontakt copies the
 * columns, NormalizujKontakt upper-cases the main texts, and PrzedWywolaniem gets the customer's
 * Solvo id through ImportujKontrahentow. The record then goes out with the inputs in
 * kWejsciaKontaktu. Wypelnij reads through the column set that Otwarte creates, so the query must
 * be open first.
 */
#include "subiektgt/kontakty.h"

#include <optional>
#include <string_view>
#include <utility>

#include "importcore/faza.h"
#include "importcore/parametry_procedury.h"
#include "platform/odbc/query.h"
#include "platform/text/win1250.h"
#include "platform/time/datetime.h"
#include "subiektgt/dm_import_subiekt.h"
#include "subiektgt/uruchom_faze.h"

namespace {

// The persons with the main address of their customer. The single-person
// text adds the PK_ID condition before the ORDER BY; both are kept trimmed,
// as the statement is compared and set.
constexpr std::string_view kZapytanieKontaktow =
    "SELECT \r\n"
    "  PK.PK_ID, PK.PK_IDKH, PK.PK_IMIE, PK.PK_NAZWISKO, PK.PK_TELEFON, PK.PK_TELKOMORKA,\r\n"
    "  PK.PK_EMAIL, PK.PK_STANOWISKO, PK.PK_PODSTAW,\r\n"
    "  ADR.ADR_ULICA, ADR.ADR_NRDOMU, ADR.ADR_NRLOKALU,\r\n"
    "  ADR.ADR_KOD, ADR.ADR_MIEJSCOWOSC, ADR.ADR_FAKS,\r\n"
    "  WOJ.WOJ_NAZWA, PA.PA_NAZWA\r\n"
    "FROM DBO.KH_PRACOWNIK PK\r\n"
    "LEFT JOIN DBO.ADR__EWID ADR ON ADR.ADR_IDOBIEKTU=PK.PK_IDKH AND ADR.ADR_TYPADRESU=1\r\n"
    "LEFT JOIN DBO.SL_WOJEWODZTWO WOJ ON WOJ.WOJ_ID=ADR.ADR_IDWOJEWODZTWO\r\n"
    "LEFT JOIN DBO.SL_PANSTWO PA ON PA.PA_ID=ADR.ADR_IDPANSTWO\r\n"
    "WHERE 0=0 \r\n";
// The only condition with a parameter; the single-person statement binds :ID.
constexpr std::string_view kWarunekJednejOsoby = "AND PK.PK_ID=:ID\r\n";
// Appended last in both texts, so the rows come in ascending PK_ID.
constexpr std::string_view kKolejnoscKontaktow = "ORDER BY PK.PK_ID\r\n";

// The counters, in the summary's order.
enum TLicznikKontaktow : int {
  // The counters are indexes shared by kWynikiKontaktow and kPodsumowanieKontaktow. Their order
  // differs from the action codes, where "old" is code 4.
  kNowych,
  kZaktualizowanych,
  kStarych,
  kPustaNazwa,
  kZbytWielePasujacych,
};

// Each entry maps an OAKCJA code to its counter and log prefix. Only codes 3 (empty name) and 5
// (too many matches) carry a message text and false in the last field. Code 2 has no entry.
constexpr TWynikFazy kWynikiKontaktow[] = {
    {0, kNowych, "KO DOD: ", nullptr, true},
    {1, kZaktualizowanych, "KO AKT: ", nullptr, true},
    {3, kPustaNazwa, "KO PUS: ", "Pusta nazwa kontaktu: ", false},
    {4, kStarych, "KO STA: ", nullptr, true},
    {5, kZbytWielePasujacych, "KO ZDR: ", "Zbyt wiele pasujących rekordów: ", false},
};

// The fourth label starts with two blanks, not with a comma.
constexpr TPozycjaPodsumowania kPodsumowanieKontaktow[] = {
    {"  Nowych: ", kNowych},
    {", zaktualizowanych: ", kZaktualizowanych},
    {", starych: ", kStarych},
    {"  pusta nazwa: ", kPustaNazwa},
    {", zbyt wiele pasujących: ", kZbytWielePasujacych},
};

// The phase's fixed description: the ImportKontaktow option, log texts, results, summary, and
// kKontakty as its cache list.
constexpr TOpisFazy kFazaKontaktow = {
    .opcja = &TOpcjeGImp::ImportKontaktow,
    .liniaStartu = "Rozpoczynam import osób kontaktowych...",
    .naglowekKolumn =
        "AKCJA NAZWISKO IDZEWNETRZNE IDKONTRAHENTAZEWNETRZNE IDKONTRAHENTESOLVO IDSOLVO",
    .naglowekWyjatku = "Wyjątek",
    .wyniki = kWynikiKontaktow,
    .podsumowanie = kPodsumowanieKontaktow,
    .listaCache = TImportCache::kKontakty,
    .jednostkaTempa = "pozycji",
};

// Solvo takes the source ids as text, so PK_ID 42 is sent as "42".
void IdKontaktuZew(fb::Value& v, const TKontakt& k, const TKontekstWywolania&) {
  v.SetString(std::to_string(k.IdKontaktu));
}
// The customer's source id goes the same way, as the decimal text of PK_IDKH.
void IdKontrahentaZew(fb::Value& v, const TKontakt& k, const TKontekstWywolania&) {
  v.SetString(std::to_string(k.IdKontrahenta));
}
// After WypelnijKontakt this is always 0 or 1.
void Glowny(fb::Value& v, const TKontakt& k, const TKontekstWywolania&) { v.SetInteger(k.Glowny); }

// Sent for the date inputs that Subiekt provides nothing for: birthday, name day, anniversary and
// expiry.
constexpr dt::DateTime kDataZero = 0;
// Read by position: index 0, OID, is the Solvo id, and index 1, OAKCJA, is the action.
constexpr const char* kWyjsciaKontaktu[] = {"OID", "OAKCJA"};
using K = TKontakt;
using O = TOpcjeGImp;
// The correspondence address (…KOR) repeats the main one.
constexpr TParametr<K> kWejsciaKontaktu[] = {
    {"AIDSYSTEM", System()},
    {"AIDKONTAKTZEW", Wyliczona<K>(IdKontaktuZew)},
    {"AIDTABELIKONTAKT", Stala(kTabelaKontakty)},
    {"AIDKONTRAHENTZEW", Wyliczona<K>(IdKontrahentaZew)},
    {"AIDKONTRAHENT", Liczba(&K::IdKontrahentaSolvo)},
    {"AIDTABELIKONTRAHENT", Stala(kTabelaKontrahent)},
    {"AIDTABELIKONTAKTZEW", Stala(kTabelaKontakty)},
    {"AIDTABELIKONTRAHENTZEW", Stala(kTabelaKontrahent)},
    {"ANUMERDOKZEW", Tekst(&K::Nazwa, 50)},
    {"AWERSJAZRODLA", Opcja(&O::WersjaZrodla)},
    {"ASTANOWISKO", Tekst(&K::Stanowisko, 250)},
    {"ATELEFON1", Tekst(&K::Telefon1, 20)},
    {"ATELEFON2", Tekst(&K::Telefon2, 20)},
    {"AFAX", Tekst(&K::Fax, 20)},
    {"ATELEFONKOMORKOWY", Tekst(&K::TelefonKomorkowy, 20)},
    {"ASTATUS", Stala(0)},
    {"AEDIT", Stala(0)},
    {"AUSUNIETY", Stala(0)},
    {"ADATAWPISU", Teraz()},
    {"AIDOPERATORA", Opcja(&O::IdOperatora)},
    {"AGLOWNY", Wyliczona<K>(Glowny)},
    {"ADECYZYJNOSC", Tekst(&K::Decyzyjnosc, 80)},
    {"AKONTAKT", Tekst(&K::Nazwa, 80)},
    {"AEMAIL", Tekst(&K::Email, 80)},
    {"ALOGIN", StalyTekst("")},
    {"AHASLO", StalyTekst("")},
    {"AADRES", Tekst(&K::Ulica, 250)},
    {"AKODPOCZTOWY", Tekst(&K::KodPocztowy, 10)},
    {"AKIERUNEK", Tekst(&K::Kierunek, 6)},
    {"AMIASTO", Tekst(&K::Miasto, 250)},
    {"AKRAJ", Tekst(&K::Kraj, 250)},
    {"ADATAURODZIN", StalaData(kDataZero)},
    {"ATERMINIMIENIN", StalaData(kDataZero)},
    {"AEXXID", Stala(-1)},
    {"APLEC", Liczba(&K::Plec)},
    {"AROCZNICA", StalaData(kDataZero)},
    {"AADRESKOR", Tekst(&K::Ulica, 250)},
    {"AKODPOCZTOWYKOR", Tekst(&K::KodPocztowy, 10)},
    {"AMIASTOKOR", Tekst(&K::Miasto, 250)},
    {"AKRAJKOR", Tekst(&K::Kraj, 250)},
    {"AIDODDZIALU", Opcja(&O::IdOddzialu)},
    {"ATYPPOWIADOMIENIA", Stala(-1)},
    {"AKLUCZ", StalyTekst("")},
    {"AEXPIR", StalaData(kDataZero)},
    {"AWOJEWODZTWO", Tekst(&K::Wojewodztwo, 250)},
    {"AWOJEWODZTWOKOR", Tekst(&K::Wojewodztwo, 250)},
    {"AADRESDOM", Tekst(&K::NrDomu, 10)},
    {"AADRESDOMKOR", Tekst(&K::NrDomu, 10)},
    {"AADRESMIESZKANIE", Tekst(&K::NrLokalu, 10)},
    {"AADRESMIESZKANIEKOR", Tekst(&K::NrLokalu, 10)},
    {"AADRESPOKOJ", Tekst(&K::Pokoj, 10)},
    {"AADRESPOKOJKOR", Tekst(&K::PokojKor, 10)},
    {"APESEL", Tekst(&K::Pesel, 15)},
    {"AWWW", Tekst(&K::Www, 250)},
    {"AKOMUNIKATORID", StalyTekst("")},
    {"ANIP", Tekst(&K::Nip, 20)},
    {"ASKYPE", Tekst(&K::Skype, 32)},
    {"AOPCJE_KONTAKTYWSZYSTKIEDANE", Flaga(&O::KontaktyWszystkieDane)},
    {"AOPCJE_KONTAKTYDANETELEADR", Flaga(&O::KontaktyDaneTeleadr)},
    {"AOPCJE_KONTAKTYSTANOWISKO", Flaga(&O::KontaktyStanowisko)},
    {"AOPCJE_KONTAKTYNIPPESEL", Flaga(&O::KontaktyNipPesel)},
};

// The columns of qKO, looked up once after the query is opened; each reads
// the current row.
struct TPolaKontaktu {
  // The seventeen names match the seventeen columns of kZapytanieKontaktow's select list one to
  // one.
  explicit TPolaKontaktu(const odbc::Query& q)
      : PK_ID(q.FieldByName("PK_ID")),
        PK_IDKH(q.FieldByName("PK_IDKH")),
        PK_IMIE(q.FieldByName("PK_IMIE")),
        PK_NAZWISKO(q.FieldByName("PK_NAZWISKO")),
        PK_TELEFON(q.FieldByName("PK_TELEFON")),
        PK_TELKOMORKA(q.FieldByName("PK_TELKOMORKA")),
        PK_EMAIL(q.FieldByName("PK_EMAIL")),
        PK_STANOWISKO(q.FieldByName("PK_STANOWISKO")),
        PK_PODSTAW(q.FieldByName("PK_PODSTAW")),
        ADR_ULICA(q.FieldByName("ADR_ULICA")),
        ADR_NRDOMU(q.FieldByName("ADR_NRDOMU")),
        ADR_NRLOKALU(q.FieldByName("ADR_NRLOKALU")),
        ADR_KOD(q.FieldByName("ADR_KOD")),
        ADR_MIEJSCOWOSC(q.FieldByName("ADR_MIEJSCOWOSC")),
        ADR_FAKS(q.FieldByName("ADR_FAKS")),
        WOJ_NAZWA(q.FieldByName("WOJ_NAZWA")),
        PA_NAZWA(q.FieldByName("PA_NAZWA")) {}

  odbc::Field PK_ID, PK_IDKH, PK_IMIE, PK_NAZWISKO, PK_TELEFON, PK_TELKOMORKA, PK_EMAIL,
      PK_STANOWISKO, PK_PODSTAW, ADR_ULICA, ADR_NRDOMU, ADR_NRLOKALU, ADR_KOD, ADR_MIEJSCOWOSC,
      ADR_FAKS, WOJ_NAZWA, PA_NAZWA;
};

// Telefon2, Pesel, Www, Nip, Skype, Pokoj, PokojKor, Kierunek, Decyzyjnosc and Plec have no column
// here. They keep what k held, which Wypelnij resets to TKontakt's defaults beforehand.
void WypelnijKontakt(TKontakt& k, const TPolaKontaktu& p) {
  k.IdKontaktu = p.PK_ID.AsInteger();
  k.IdKontrahenta = p.PK_IDKH.AsInteger();
  k.Stanowisko = p.PK_STANOWISKO.AsString();
  // Trimming removes the joining blank when either part is missing. With both parts empty the name
  // is empty, which Solvo reports as code 3.
  k.Nazwa = text::Trim(p.PK_IMIE.AsString() + " " + p.PK_NAZWISKO.AsString());
  k.Kraj = p.PA_NAZWA.AsString();
  k.Wojewodztwo = p.WOJ_NAZWA.AsString();
  k.Ulica = p.ADR_ULICA.AsString();
  k.NrDomu = p.ADR_NRDOMU.AsString();
  k.NrLokalu = p.ADR_NRLOKALU.AsString();
  k.Miasto = p.ADR_MIEJSCOWOSC.AsString();
  k.KodPocztowy = p.ADR_KOD.AsString();
  k.Telefon1 = p.PK_TELEFON.AsString();
  k.TelefonKomorkowy = p.PK_TELKOMORKA.AsString();
  k.Email = p.PK_EMAIL.AsString();
  // Any non-zero PK_PODSTAW makes the person the main one: a value of 2 gives 1.
  k.Glowny = p.PK_PODSTAW.AsInteger() != 0 ? 1 : 0;
  k.Fax = p.ADR_FAKS.AsString();
  // Stays -1 until PrzedWywolaniem imports the customer.
  k.IdKontrahentaSolvo = -1;
}

// Holds references to the thread, qKO and IBSPKO for as long as ImportujKontakty runs.
class TFazaKontaktow final : public TFaza<TKontakt> {
 public:
  TFazaKontaktow(TThSubiektImp& watek, const odbc::Query& qKO, fb::StoredProc& IBSPKO)
      : TFaza(kFazaKontaktow), watek_(watek), qKO_(qKO), IBSPKO_(IBSPKO) {}

  // For one person the text is the base, then "AND PK.PK_ID=:ID", then "ORDER BY PK.PK_ID". The
  // final Trim drops the trailing CR LF.
  std::string Zapytanie(bool jednaOsoba) const override {
    std::string sql(kZapytanieKontaktow);
    if (jednaOsoba) sql += kWarunekJednejOsoby;
    return text::Trim(sql.append(kKolejnoscKontaktow));
  }
  // The column set is rebuilt at every open.
  void Otwarte() override { pola_.emplace(qKO_); }
  // Resetting k first keeps any field of the previous person from carrying over. The row's id
  // returned is PK_ID.
  std::int64_t Wypelnij(TKontakt& k) override {
    k = TKontakt{};
    WypelnijKontakt(k, *pola_);
    k = NormalizujKontakt(std::move(k));
    return k.IdKontaktu;
  }
  // The person's customer goes first; -1 (refused) is passed on as it is,
  // the procedure decides.
  std::optional<int> PrzedWywolaniem(TKontakt& k) override {
    k.IdKontrahentaSolvo = watek_.ImportujKontrahentow(k.IdKontrahenta);
    return std::nullopt;
  }
  // idSolvo receives OID, and the OAKCJA returned is matched against kWynikiKontaktow.
  int Wywolaj(const TKontakt& k, std::int32_t& idSolvo) override {
    return ZapiszKontakt(IBSPKO_, kIdSystemuSubiekt, watek_.Opcje, idSolvo, k);
  }
  // No member pointer is passed here, because the phase's record is the TKontakt itself.
  std::unique_ptr<TProceduraFazy<TKontakt>> Procedura() override {
    return ProceduraFazy(IBSPKO_, kProceduraKontaktu, {watek_.Opcje, kIdSystemuSubiekt});
  }
  // Columns after AKCJA in naglowekKolumn's order: name, PK_ID, PK_IDKH, customer's Solvo id,
  // Solvo id.
  std::string Kolumny(const TKontakt& k, std::int32_t idSolvo) const override {
    return TekstKolumn({k.Nazwa, std::to_string(k.IdKontaktu), std::to_string(k.IdKontrahenta),
                        std::to_string(k.IdKontrahentaSolvo), std::to_string(idSolvo)});
  }
  // Only the order headers look persons up.
  bool DoCache() const override { return watek_.Opcje.ImportZamowien; }

 private:
  TThSubiektImp& watek_;
  const odbc::Query& qKO_;
  fb::StoredProc& IBSPKO_;
  // Empty until Otwarte runs; Wypelnij dereferences it.
  std::optional<TPolaKontaktu> pola_;
};

}  // namespace

// The indexes 0 and 1 point into kWyjsciaKontaktu: OID and OAKCJA.
constexpr TOpisProcedury<K> kProceduraKontaktu = {kWyjsciaKontaktu, 0, 1, kWejsciaKontaktu};

// Position, name, country, province, city, postal code and PESEL are upper-cased with
// text::UpperWin1250. Street, house and flat numbers, phones, fax and email keep their case.
TKontakt NormalizujKontakt(TKontakt k) {
  k.Stanowisko = text::UpperWin1250(k.Stanowisko);
  k.Nazwa = text::UpperWin1250(k.Nazwa);
  k.Kraj = text::UpperWin1250(k.Kraj);
  k.Wojewodztwo = text::UpperWin1250(k.Wojewodztwo);
  k.Miasto = text::UpperWin1250(k.Miasto);
  k.KodPocztowy = text::UpperWin1250(k.KodPocztowy);
  k.Pesel = text::UpperWin1250(k.Pesel);
  return k;
}

int ZapiszKontakt(fb::StoredProc& IBSPKO, int idSystemu, const TOpcjeGImp& opcje,
                  std::int32_t& idSolvo, const TKontakt& kontakt) {
  return WywolajProcedure(IBSPKO, kProceduraKontaktu, {opcje, idSystemu}, kontakt, idSolvo);
}

// The phase lives only for this call; id is passed to UruchomFaze unchanged, and its result is
// returned.
int TThSubiektImp::ImportujKontakty(std::int64_t id) {
  TFazaKontaktow faza(*this, dm_.qKO, dmzq_.IBSPKO);
  return UruchomFaze(faza, dm_.qKO, id);
}
