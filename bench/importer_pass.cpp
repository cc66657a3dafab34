/*
 * Runs the importer's full import inside this process and measures it pass by pass. The
 * constructor opens the Solvo database and connects to the Subiekt GT source. FullImport then
 * drives one import thread object through the run's preparation and through each pass of kPhases
 * in order. It times each pass and takes its row count and summary from the log lines
 * LogKeepingChannel collects. With sources set, it afterwards runs each pass's source query alone
 * and measures the heap growth it causes.
 */
#include "bench/importer_pass.h"

#include <malloc.h>
#include <sys/resource.h>

#include <functional>
#include <stdexcept>

#include "app/formaty_procesu.h"
#include "bench/call_recorder.h"
#include "importcore/kanal_hosta.h"
#include "importcore/komunikaty_okna.h"
#include "platform/firebird/query.h"
#include "platform/odbc/query.h"
#include "subiektgt/dm_import_subiekt.h"
#include "subiektgt/kontrahenci.h"
#include "subiektgt/th_subiekt_imp.h"
#include "subiektgt/towary.h"
#include "targetdb/dm_zq.h"

namespace bench {
namespace {

// The host's end of the channel: log lines are kept, the rest is dropped.
class LogKeepingChannel : public TKanalHosta {
 public:
  // lines_ refers to the caller's vector, which must outlive the channel; FullImport declares it
  // before the thread object that owns the channel.
  explicit LogKeepingChannel(std::vector<std::string>& lines) : lines_(lines) {}
  void Wyslij(std::uint32_t, std::int64_t, std::int64_t) override {}
  void WyslijTekst(std::uint32_t msg, const std::string& tekst) override {
    if (msg == WM_LOG_LINIA) lines_.push_back(tekst);
    // FullImport treats any line with the "error: " prefix as a failed run.
    if (msg == WM_BLAD) lines_.push_back("error: " + tekst);
  }
  void Kolejkuj(std::uint32_t, std::int64_t, std::int64_t) override {}

 private:
  std::vector<std::string>& lines_;
};

// Products, customers, contact persons, sales and purchase documents,
// orders and warehouse documents (of every warehouse: no MAGAZYNDEF).
constexpr std::int32_t kOpcjeImportu = 2 | 4 | 8 | 16 | 32 | 64 | (1 << 21);

// How the import thread runs each pass, and the source query it reads.
struct Pass {
  Phase phase;
  void (*run)(TThSubiektImp&);
  // A pointer to a member of the data module; applying it with .* to a TDMImportSubiekt object
  // reaches the query that pass reads.
  odbc::Query TDMImportSubiekt::*source;
};
constexpr Pass kPasses[] = {
    {Phase::Products, [](TThSubiektImp& t) { t.ImportujTowary(-1); }, &TDMImportSubiekt::qTW},
    {Phase::Customers, [](TThSubiektImp& t) { t.ImportujKontrahentow(-1); },
     &TDMImportSubiekt::qKH},
    {Phase::Contacts, [](TThSubiektImp& t) { t.ImportujKontakty(-1); }, &TDMImportSubiekt::qKO},
    {Phase::InvoiceHeaders, [](TThSubiektImp& t) { t.ImportujFakHead(); }, &TDMImportSubiekt::qFH},
    {Phase::InvoiceLines, [](TThSubiektImp& t) { t.ImportujFakDetail(-1); },
     &TDMImportSubiekt::qFD},
    {Phase::Payments, [](TThSubiektImp& t) { t.ImportujFakWplaty(-1); }, &TDMImportSubiekt::qFW},
    {Phase::OrderHeaders, [](TThSubiektImp& t) { t.ImportujZamHead(); }, &TDMImportSubiekt::qZH},
    {Phase::OrderLines, [](TThSubiektImp& t) { t.ImportujZamDetail(); }, &TDMImportSubiekt::qZD},
    {Phase::WarehouseHeaders, [](TThSubiektImp& t) { t.ImportujMagHead(); },
     &TDMImportSubiekt::qMH},
    {Phase::WarehouseLines, [](TThSubiektImp& t) { t.ImportujMagDetail(); },
     &TDMImportSubiekt::qMD},
};

const Pass& PassOf(Phase phase) {
  for (const Pass& p : kPasses) {
    if (p.phase == phase) return p;
  }
  // Reached only for a Phase with no entry in kPasses; each of the ten Phase values has one.
  throw std::logic_error("no such pass");
}

// The log line prefix whose remainder FullImport parses with stoul as the pass's row count.
const std::string kRowCount = "  Rekordów do analizy: ";

}  // namespace

ImporterRun::ImporterRun(const std::string& solvoPath, const std::string& dsn,
                         const std::string& logDir)
    : logDir_(logDir) {
  UstawFormatyProcesu();
  // The path is split after its last slash: /data/a.fdb gives "/data/" and "a.fdb". With no slash,
  // rfind returns npos, npos + 1 wraps to 0, and the whole path becomes the file name.
  const std::size_t slash = solvoPath.rfind('/');
  dmzq_ = std::make_unique<TDMZQ>(
      TNazwaBazy{"localhost:", solvoPath.substr(0, slash + 1), solvoPath.substr(slash + 1)});
  dmzq_->DataModuleCreate();
  dmImport_ = std::make_unique<TDMImportSubiekt>(dmzq_->BazaDanych);

  opcje_.KonfiguracjaWczytana = true;
  opcje_.IdKonfImport = 5;
  opcje_.IdOddzialu = 1;
  opcje_.IdOperatora = 1;
  opcje_.WersjaZrodla = 1;
  opcje_.OkresAnalizy = 12;
  opcje_.Serwer = dsn;
  opcje_.Login = "subiekt";
  opcje_.Haslo = "subiekt";
  opcje_.Katalog1 = logDir;
  DekodujOpcje(0, kOpcjeImportu, 0, opcje_);
  std::string blad;
  // A failed connection throws with the reason PolaczZSubiektem left in blad, so an ImporterRun is
  // never built without a connection.
  if (!dmImport_->PolaczZSubiektem(opcje_, blad, {}))
    throw std::runtime_error("cannot connect to " + dsn + ": " + blad);
}

// Defined here, where TDMZQ and TDMImportSubiekt are complete types, because the unique_ptr
// members need the full types to delete them.
ImporterRun::~ImporterRun() = default;

void ImporterRun::MarkPass(const PhaseInfo& phase) {
  // The transaction commits when t goes out of scope, after q has already been closed.
  fb::Transaction t(&dmzq_->BazaDanych, fb::EndAction::Commit);
  fb::Query q(&dmzq_->BazaDanych, &t);
  q.SetParamCheck(false);
  q.SetSqlText(MarkPassStatement(phase.name));
  q.Open();
  q.Close();
}

ImportResult ImporterRun::FullImport(bool sources) {
  std::vector<std::string> lines;
  TThSubiektImp watek(kOperacjaPelnyImport, std::make_unique<LogKeepingChannel>(lines), *dmzq_,
                      *dmImport_);
  watek.Opcje = opcje_;
  watek.IdOddzialu = opcje_.IdOddzialu;
  watek.StartTick = LicznikTaktow();
  ImportResult result;
  const Stopwatch whole;
  watek.UstawCache();
  watek.SprawdzKontrahentaDomyslnego();
  watek.UstalTypyDokumentow();
  watek.ImportujMagazyny();
  for (const PhaseInfo& phase : kPhases) {
    MarkPass(phase);
    // Only the log lines this pass added are scanned; from marks where they begin.
    const std::size_t from = lines.size();
    const Stopwatch stopwatch;
    PassOf(phase.phase).run(watek);
    PassResult pass{&phase, 0, stopwatch.Read(), {}};
    for (std::size_t i = from; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.rfind("error: ", 0) == 0) throw std::runtime_error("the import failed: " + line);
      if (line.rfind(kRowCount, 0) == 0) pass.rows = std::stoul(line.substr(kRowCount.size()));
      if (line.rfind("  Nowych: ", 0) == 0 || line.find("/s") != std::string::npos)
        pass.summary.push_back(line);
    }
    result.passes.push_back(std::move(pass));
    watek.ZapiszLog(true);
  }
  // Read after the last pass, so the time also covers the preparation steps before the loop.
  result.time = whole.Read();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in kilobytes on Linux and is the highest value over the process's life so far.
  result.peakKilobytes = usage.ru_maxrss;
  if (!sources) return result;

  // The whole-pass texts: the document passes' queries still hold theirs;
  // products and customers were last asked for one record on demand.
  TDMImportSubiekt& dm = *dmImport_;
  (dm.*PassOf(Phase::Products).source).SetSqlText(ZapytanieTowarow(watek.WybraneMagazyny, false));
  (dm.*PassOf(Phase::Customers).source).SetSqlText(ZapytanieKontrahentow(false));
  // Large blocks are mapped apart from the heap: both count.
  const auto allocated = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  for (const PhaseInfo& phase : kPhases) {
    odbc::Query& q = dm.*PassOf(phase.phase).source;
    // Counts heap bytes in use, including separately mapped large blocks; freed memory that malloc
    // keeps is not counted.
    const std::size_t before = allocated();
    const Stopwatch stopwatch;
    q.Open();
    const Elapsed execute = stopwatch.Read();
    const std::size_t opened = allocated() - q.HeldBytes();
    const int rows = q.FetchAll();
    SourceRead read{&phase, static_cast<std::size_t>(rows), 0, 0, stopwatch.Read(), execute};
    const std::size_t after = allocated();
    // Heap use can shrink during a read, so the difference is clamped: 120 MB before and 100 MB
    // after gives 0, not a wrapped unsigned value.
    read.bytes = after > before ? after - before : 0;
    read.atExecute = opened > before ? opened - before : 0;
    // Closed only after the after value is taken, so the fetched rows are still held when memory
    // is measured.
    q.Close();
    result.sources.push_back(read);
  }
  return result;
}

}  // namespace bench
