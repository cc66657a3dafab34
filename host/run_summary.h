// What a run did, phase by phase, gathered from the importer's reports: the
// rows it analysed and handled, its summary line's counters, the records it
// removed, the rejects and errors reported during the phase. Printed at the
// end of every run and written as JSON for monitoring (--json). Main thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct PhaseSummary {
  std::int64_t code = 0;
  std::string name;
  std::int64_t rows = 0;       // rows handled (the phase's progress)
  std::int64_t analysed = 0;   // "Rekordów do analizy"
  std::int64_t added = 0;      // "Nowych"
  std::int64_t unchanged = 0;  // "starych"
  std::int64_t updated = 0;    // "zaktualizowanych"
  std::int64_t refused = 0;    // every other counter of the summary line
  std::int64_t removed = 0;    // "Usunięto"
  std::int64_t rejects = 0;    // reject lines
  std::int64_t errors = 0;     // error reports
  bool summarised = false;     // the phase wrote its closing counts
};

enum class RunOutcome { kFinished, kStopped, kFailed, kNotStarted };

const char* OutcomeName(RunOutcome outcome);

class RunSummary {
 public:
  void Phase(std::int64_t code);
  void Line(std::string_view text);
  void Reject();
  void Error();
  void ProgressMaximum(std::int64_t maximum);
  void ProgressPosition(std::int64_t position);

  const std::vector<PhaseSummary>& Phases() const { return phases_; }
  std::int64_t Errors() const { return errors_; }

  // One line per phase and the outcome, for people.
  std::string Text(RunOutcome outcome) const;
  // One JSON document on one line, for monitoring.
  std::string Json(RunOutcome outcome, int exitStatus) const;

 private:
  PhaseSummary* Current();

  std::vector<PhaseSummary> phases_;
  std::int64_t errors_ = 0;
  std::int64_t progressMaximum_ = 0;
};

// The outcome of a run from the end message's result (none when it never
// came) and the errors reported.
RunOutcome OutcomeOf(bool started, const std::int64_t* endResult, std::int64_t errors);

}  // namespace host
