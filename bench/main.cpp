// Measures the passes of a full import, each against two bare loops of the
// same procedure calls through the client library alone: one call per round
// trip, and the calls in blocks as the importer sends them. bench/run
// prepares the databases and calls this program; see bench/README.md.
//
//   bench-przebiegow --dsn NAME --importer-db PATH --recorder-db PATH
//                    --bare-db PATH --batched-db PATH --log-dir DIR [--rounds N]
//
// The four Solvo databases must be new. The importer's full imports go to
// the first, each in a process of its own; the second gets recorders
// around the import procedures and one more full import, whose calls the
// bare loops replay into the third (one by one) and the fourth (in blocks).
// Each side makes a first import (every row added) and then N reruns (every
// row unchanged), of which the best counts.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/call_recorder.h"
#include "bench/child.h"
#include "bench/phases.h"
#include "bench/replay.h"
#include "importcore/bloki_wywolan.h"
#include "platform/firebird/query.h"
#include "platform/firebird/transaction.h"

namespace {

using namespace bench;

struct Arguments {
  std::string dsn, importerDb, recorderDb, bareDb, batchedDb, logDir;
  int rounds = 3;
  bool importerRun = false;  // the child's side
  bool sources = false;
};

Arguments Parse(int argc, char** argv) {
  Arguments a;
  std::string rounds;
  const std::map<std::string, std::string*> options = {{"--dsn", &a.dsn},
                                                       {"--importer-db", &a.importerDb},
                                                       {"--solvo-db", &a.importerDb},
                                                       {"--recorder-db", &a.recorderDb},
                                                       {"--bare-db", &a.bareDb},
                                                       {"--batched-db", &a.batchedDb},
                                                       {"--log-dir", &a.logDir},
                                                       {"--rounds", &rounds}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--importer-run" || arg == "--sources") {
      (arg == "--sources" ? a.sources : a.importerRun) = true;
      continue;
    }
    const auto found = options.find(arg);
    if (found == options.end() || i + 1 == argc)
      throw std::invalid_argument("unknown or incomplete option: " + arg);
    *found->second = argv[++i];
  }
  if (!rounds.empty()) a.rounds = std::max(1, std::stoi(rounds));
  std::vector<std::pair<const char*, std::string*>> required = {
      {"--dsn", &a.dsn}, {"--importer-db", &a.importerDb}, {"--log-dir", &a.logDir}};
  if (!a.importerRun) {
    required.insert(required.end(), {{"--recorder-db", &a.recorderDb},
                                     {"--bare-db", &a.bareDb},
                                     {"--batched-db", &a.batchedDb}});
  }
  for (const auto& [name, value] : required) {
    if (value->empty()) throw std::invalid_argument(std::string("missing ") + name);
  }
  return a;
}

// Debian's Firebird package keeps the administrator password here.
std::string SysdbaPassword() {
  std::ifstream file("/etc/firebird/3.0/SYSDBA.password");
  for (std::string line; std::getline(file, line);) {
    const std::string key = "ISC_PASSWORD=";
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  throw std::runtime_error("no ISC_PASSWORD in /etc/firebird/3.0/SYSDBA.password");
}

// Lets the disk write out what the previous measurement left in the page
// cache, so that it does not slow down the next one.
void Settle() {
  sync();
  sleep(2);
}

std::unique_ptr<fb::Database> Admin(const std::string& path, const std::string& password) {
  auto db = std::make_unique<fb::Database>();
  db->databaseName = "localhost:" + path;
  db->params = {"user_name=SYSDBA", "password=" + password, "lc_ctype=WIN1250"};
  db->Open();
  return db;
}

std::string Scalar(fb::Database& db, const std::string& select) {
  fb::Transaction t(&db, fb::EndAction::Rollback);
  fb::Query q(&db, &t);
  q.SetSqlText(select);
  q.Open();
  return q.Eof() ? std::string() : q.Field(0).AsString();
}

// What one side measured of each pass: the first import and the best rerun.
struct Side {
  std::vector<Elapsed> first, rerun;
  std::vector<std::map<int, std::size_t>> outcomes;  // of the first import, by pass
  std::vector<std::size_t> calls;
};

void KeepBest(std::vector<Elapsed>& best, const std::vector<Elapsed>& round) {
  if (best.empty()) {
    best = round;
    return;
  }
  for (std::size_t i = 0; i < best.size(); ++i) {
    if (round[i].seconds < best[i].seconds) best[i] = round[i];
  }
}

std::vector<Elapsed> Times(const ImportResult& r) {
  std::vector<Elapsed> times;
  for (const PassResult& p : r.passes) times.push_back(p.time);
  return times;
}

std::vector<Elapsed> ReplayAll(Replay& replay, Side* keep) {
  std::vector<Elapsed> times;
  for (const PhaseInfo& phase : kPhases) {
    const LoopResult r = replay.Pass(phase);
    times.push_back(r.time);
    if (keep != nullptr) {
      keep->outcomes.push_back(r.outcomes);
      keep->calls.push_back(r.calls);
    }
  }
  return times;
}

long Rate(std::size_t rows, const Elapsed& t) {
  return t.seconds > 0 ? std::lround(static_cast<double>(rows) / t.seconds) : 0;
}

std::string Outcomes(const std::map<int, std::size_t>& outcomes) {
  std::string text;
  for (const auto& [outcome, count] : outcomes)
    text += (text.empty() ? "" : ", ") + std::to_string(outcome) + ": " + std::to_string(count);
  return text.empty() ? "none" : text;
}

void Line(const char* what, std::size_t rows, const Elapsed& t) {
  std::printf("  %-14s %8zu rows %8.2f s %8ld rows/s  client CPU %7.2f s\n", what, rows, t.seconds,
              Rate(rows, t), t.cpuSeconds);
}

// What has been measured so far: after every rerun round, so that a long
// run that must be cut short still leaves its figures.
struct Measured {
  Side importer, perCall, inBlocks;
  ImportResult firstImport, bestRerun;
  long peakKilobytes = 0;
  std::vector<SourceRead> sources;
  int reruns = 0;
};

void Report(const Arguments& a, const std::string& password, const Measured& m) {
  const Side& importer = m.importer;
  const Side& perCall = m.perCall;
  const Side& inBlocks = m.inBlocks;
  const ImportResult& firstImport = m.firstImport;
  const ImportResult& bestRerun = m.bestRerun;
  const long peakKilobytes = m.peakKilobytes;
  const std::vector<SourceRead>& sources = m.sources;
  std::printf("==== after %d of %d reruns\n\n", m.reruns, a.rounds);
  struct Rates {
    std::string name;
    long importer, perCall, batched;
  };
  std::vector<Rates> rates;
  for (std::size_t i = 0; i < std::size(kPhases); ++i) {
    const PhaseInfo& phase = kPhases[i];
    const std::size_t rows = firstImport.passes[i].rows;
    for (const bool first : {true, false}) {
      const std::string name = std::string(phase.name) + (first ? "-first" : "-rerun");
      const Elapsed& imp = first ? importer.first[i] : importer.rerun[i];
      const Elapsed& one = first ? perCall.first[i] : perCall.rerun[i];
      const Elapsed& blk = first ? inBlocks.first[i] : inBlocks.rerun[i];
      std::printf("%s (%s: %zu rows, %zu calls%s)\n", name.c_str(), phase.procedure, rows,
                  perCall.calls[i], first ? "" : "; the best of the reruns");
      Line("importer", rows, imp);
      for (const std::string& line : (first ? firstImport : bestRerun).passes[i].summary)
        std::printf("      importer log: %s\n", line.c_str());
      Line("bare per-call", rows, one);
      Line("bare batched", rows, blk);
      if (first) {
        std::printf("      outcomes, per-call: %s\n", Outcomes(perCall.outcomes[i]).c_str());
        std::printf("      outcomes, batched:  %s%s\n", Outcomes(inBlocks.outcomes[i]).c_str(),
                    perCall.outcomes[i] == inBlocks.outcomes[i] ? "" : "  <-- THEY DIFFER");
      }
      rates.push_back({name, Rate(rows, imp), Rate(rows, one), Rate(rows, blk)});
      // Rates of the same rows: the inverse ratio of the times.
      std::printf("  importer ÷ per-call %.2f, importer ÷ batched %.2f\n\n",
                  one.seconds / imp.seconds, blk.seconds / imp.seconds);
    }
  }

  std::printf("whole import: first %.2f s, rerun %.2f s (the best of %d)\n",
              firstImport.time.seconds, bestRerun.time.seconds, m.reruns);
  std::printf("peak resident memory of the importer: %.1f MB\n",
              static_cast<double>(peakKilobytes) / 1024.0);
  // The result as fetched from the server is what the driver holds once
  // the statement has run; the rows fetched whole are shown beside it.
  const SourceRead* largest = nullptr;
  for (const SourceRead& s : sources) {
    std::printf(
        "  source query of %-17s %8zu rows %7.2f s (run %5.2f s) %8.1f MB in the driver, "
        "%8.1f MB as rows fetched whole\n",
        s.phase->name, s.rows, s.time.seconds, s.execute.seconds,
        static_cast<double>(s.atExecute) / 1048576.0, static_cast<double>(s.bytes) / 1048576.0);
    if (largest == nullptr || s.atExecute > largest->atExecute) largest = &s;
  }
  if (largest != nullptr && largest->atExecute > 0)
    std::printf(
        "largest fetched result: %s, %.1f MB; peak memory ÷ it: %.2f\n", largest->phase->name,
        static_cast<double>(largest->atExecute) / 1048576.0,
        static_cast<double>(peakKilobytes) * 1024.0 / static_cast<double>(largest->atExecute));
  auto importerDb = Admin(a.importerDb, password);
  auto bareDb = Admin(a.bareDb, password);
  auto batchedDb = Admin(a.batchedDb, password);
  for (const PhaseInfo& phase : kPhases) {
    const std::string count = std::string("SELECT COUNT(*) FROM ") + phase.table;
    const std::string i = Scalar(*importerDb, count), b = Scalar(*bareDb, count),
                      k = Scalar(*batchedDb, count);
    std::printf("rows in %-10s importer %s, per-call %s, batched %s%s\n", phase.table, i.c_str(),
                b.c_str(), k.c_str(), i == b && b == k ? "" : "  <-- THEY DIFFER");
  }
  std::printf("\n");
  for (const Rates& r : rates)
    std::printf("pass %s importer %ld per_call %ld batched %ld\n", r.name.c_str(), r.importer,
                r.perCall, r.batched);
}

int Measure(const Arguments& a) {
  const std::string password = SysdbaPassword();
  std::vector<std::string> procedures;
  for (const PhaseInfo& p : kPhases) procedures.push_back(p.procedure);
  const std::size_t maxRows = WierszyWBloku();
  std::printf("rows per round trip: at most %zu (blocks), text blobs up to %u bytes in a block\n\n",
              maxRows, kTekstWBloku);

  // The calls to replay come first.
  auto recorder = Admin(a.recorderDb, password);
  InstallRecorders(*recorder, procedures);
  ImportInChild({a.recorderDb, a.dsn, a.logDir, false});
  RawAttachment source("localhost:" + a.recorderDb, password);
  RawAttachment bareTarget("localhost:" + a.bareDb, password);
  RawAttachment batchedTarget("localhost:" + a.batchedDb, password);
  Replay bare(bareTarget, source, *recorder, 1);
  Replay batched(batchedTarget, source, *recorder, maxRows);

  // Then the three sides take turns, each after the disk has caught up.
  Measured m;
  Side &importer = m.importer, &perCall = m.perCall, &inBlocks = m.inBlocks;
  for (int round = 0; round <= a.rounds; ++round) {
    const bool first = round == 0;
    Settle();
    // The sources are read again after the first rerun, whose figures come
    // first.
    ImportResult r = ImportInChild({a.importerDb, a.dsn, a.logDir, round == 1});
    m.peakKilobytes = std::max(m.peakKilobytes, r.peakKilobytes);
    if (!r.sources.empty()) m.sources = r.sources;
    if (first) {
      importer.first = Times(r);
      m.firstImport = r;
    } else {
      KeepBest(importer.rerun, Times(r));
      if (m.bestRerun.passes.empty() || r.time.seconds < m.bestRerun.time.seconds) m.bestRerun = r;
    }
    Settle();
    const std::vector<Elapsed> bareTimes = ReplayAll(bare, first ? &perCall : nullptr);
    Settle();
    const std::vector<Elapsed> batchedTimes = ReplayAll(batched, first ? &inBlocks : nullptr);
    if (first) {
      perCall.first = bareTimes;
      inBlocks.first = batchedTimes;
    } else {
      KeepBest(perCall.rerun, bareTimes);
      KeepBest(inBlocks.rerun, batchedTimes);
      m.reruns = round;
      Report(a, password, m);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Figures appear as each measurement ends, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const Arguments a = Parse(argc, argv);
    if (a.importerRun) return ImporterChild({a.importerDb, a.dsn, a.logDir, a.sources});
    return Measure(a);
  } catch (const Firebird::FbException& e) {
    std::cerr << "bench-przebiegow: " << ErrorText(e) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "bench-przebiegow: " << e.what() << "\n";
  }
  return 1;
}
