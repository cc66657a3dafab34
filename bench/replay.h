// The bare loops: a pass's recorded calls replayed into a Solvo database
// through the client library alone, one call per round trip or, for the
// pass's own procedure, several per round trip as the importer sends them.
// The calls a pass made to other procedures (an on-demand import, the
// one-off service) go in their turn, one by one, after the calls before
// them. A commit follows every 2000th call of the pass's own procedure and
// the pass's last call. Only the calls are timed, not the reading of the
// recorded calls, which is done in slices between them.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/phases.h"
#include "bench/procedure_call.h"
#include "bench/raw_firebird.h"
#include "bench/stopwatch.h"
#include "platform/firebird/database.h"

namespace bench {

struct LoopResult {
  std::size_t calls = 0;  // of the pass's own procedure
  Elapsed time;
  std::map<int, std::size_t> outcomes;  // of the pass's own procedure: outcome → calls
};

class Replay {
 public:
  // Calls into `target`, read from the recorder database (`recorder` for
  // the recorder's bookkeeping, `source` for the calls themselves).
  // `maxRows` > 1: the pass's own procedure in blocks of at most that many.
  Replay(RawAttachment& target, RawAttachment& source, fb::Database& recorder, std::size_t maxRows);
  ~Replay();
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  LoopResult Pass(const PhaseInfo& phase);

 private:
  struct Call {
    std::int64_t number;
    std::size_t procedure;  // index in kPhases
    const unsigned char* message;
  };
  // The calls numbered from..to, in order, laid out in `slice`.
  void Read(const PhaseInfo& phase, std::int64_t from, std::int64_t to,
            std::vector<std::vector<unsigned char>>& slice, std::vector<Call>& calls);

  RawAttachment& target_;
  RawAttachment& source_;
  fb::Database& recorder_;
  std::vector<std::unique_ptr<ProcedureCall>> calls_;  // by kPhases
  std::vector<std::unique_ptr<BlockCall>> blocks_;     // by kPhases; empty: one by one
  std::vector<std::string> procedures_;
};

}  // namespace bench
