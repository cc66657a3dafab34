// The importer's own full import, run in this process the way the import
// thread runs one (the preparation of a run, then each pass of kPhases in
// order, in one thread object with one cache), with the host's messages kept
// in memory. The benchmark runs it in a process of its own (bench/child.h),
// so that its peak memory is the importer's alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/phases.h"
#include "bench/stopwatch.h"
#include "importcore/opcje_gimp.h"

class TDMZQ;
class TDMImportSubiekt;

namespace bench {

struct PassResult {
  const PhaseInfo* phase = nullptr;
  std::size_t rows = 0;  // the pass's "Rekordów do analizy"
  Elapsed time;
  std::vector<std::string> summary;  // its summary and rate lines
};

struct SourceRead {
  const PhaseInfo* phase = nullptr;
  std::size_t rows = 0;
  std::size_t bytes = 0;  // what the rows take in memory when fetched whole
  // What the ODBC driver takes once the statement has run: a driver that
  // reads the whole result at execute holds it until the last row is
  // fetched. The importer walks such a result a block at a time.
  std::size_t atExecute = 0;
  Elapsed time;     // the statement run and every row fetched
  Elapsed execute;  // the statement run: the part before the first row
};

struct ImportResult {
  Elapsed time;  // the whole import, the run's preparation included
  std::vector<PassResult> passes;
  long peakKilobytes = 0;  // the process's peak resident memory after it
  std::vector<SourceRead> sources;
};

class ImporterRun {
 public:
  // Connects to the Solvo database file `solvoPath` on the local server and
  // to the Subiekt GT data source `dsn`; the working log goes to `logDir`.
  ImporterRun(const std::string& solvoPath, const std::string& dsn, const std::string& logDir);
  ~ImporterRun();

  // A full import of a new run (empty cache). With `sources`, each pass's
  // source query is then fetched whole once more, alone, as its pass
  // fetched it, to see what its rows take in memory.
  ImportResult FullImport(bool sources);

 private:
  void MarkPass(const PhaseInfo& phase);

  TOpcjeGImp opcje_;
  std::string logDir_;
  std::unique_ptr<TDMZQ> dmzq_;
  std::unique_ptr<TDMImportSubiekt> dmImport_;
};

}  // namespace bench
