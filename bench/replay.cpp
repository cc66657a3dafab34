/*
 * Replays a pass's recorded procedure calls into the target attachment and times them. Read
 * fetches one slice of call numbers from the source attachment, one query per procedure, copying
 * each row into a message laid out as that procedure's ProcedureCall expects. It then merges all
 * procedures' calls into number order. Pass walks the recorded range slice by slice and times only
 * the execution. Other procedures' calls run singly, after any held block is flushed. The pass's
 * own calls are held in a BlockCall when they fit and run singly otherwise, and every
 * kCallsBetweenCommits own calls the block is flushed and the transaction committed.
 */
#include "bench/replay.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "bench/call_recorder.h"
#include "importcore/bloki_wywolan.h"

namespace bench {

using namespace Firebird;

namespace {

// Counts only the pass's own calls: a call to another procedure reaches `continue` before
// `result.calls` grows, so it never brings on a commit.
constexpr std::size_t kCallsBetweenCommits = 2000;
// Call numbers per slice read between the timed calls.
constexpr std::int64_t kSlice = 50000;

}  // namespace

// Builds one ProcedureCall per kPhases entry in the same order, so a phase's index in kPhases
// indexes calls_, blocks_ and procedures_ alike. Blocks are built only when maxRows > 1, and then
// for every phase, so blocks_ is either empty or the same length as calls_.
Replay::Replay(RawAttachment& target, RawAttachment& source, fb::Database& recorder,
               std::size_t maxRows)
    : target_(target), source_(source), recorder_(recorder) {
  for (const PhaseInfo& p : kPhases) {
    procedures_.push_back(p.procedure);
    const auto inputs =
        static_cast<unsigned>(ReadProcedureParameters(recorder_, p.procedure).inputs.size());
    calls_.push_back(std::make_unique<ProcedureCall>(target_.get(), target_.status(), p.procedure,
                                                     inputs,
                                                     LongestRecordedText(recorder_, p.procedure)));
    if (maxRows > 1)
      blocks_.push_back(std::make_unique<BlockCall>(*calls_.back(), maxRows, kTekstWBloku));
  }
}

Replay::~Replay() = default;

// Everything is read in one source transaction, committed at the end; the messages and the Call
// pointers into them stay valid only until the next Read reassigns `slice`.
void Replay::Read(const PhaseInfo& phase, std::int64_t from, std::int64_t to,
                  std::vector<std::vector<unsigned char>>& slice, std::vector<Call>& calls) {
  ThrowStatusWrapper& st = source_.status();
  ITransaction* t = source_.StartTransaction();
  slice.assign(calls_.size(), {});
  std::vector<std::pair<std::int64_t, std::size_t>> numbers;  // number, procedure
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    const ProcedureCall& call = *calls_[i];
    const std::string select =
        RecordedCallsSelect(recorder_, call.Procedure(), phase.name, from, to);
    IStatement* statement =
        source_.get()->prepare(&st, t, 0, select.c_str(), 1, IStatement::PREPARE_PREFETCH_METADATA);
    // The number, then the inputs laid out as the recorded calls are: the
    // server reads the blobs into the VARCHARs.
    IMessageMetadata* columns = statement->getOutputMetadata(&st);
    // Column 0 keeps the query's own type (the call number); columns 1..n take the recorded
    // layout's types, lengths and charsets, so the fetch itself converts the blobs into VARCHARs.
    IMetadataBuilder* builder = columns->getBuilder(&st);
    for (unsigned j = 0; j < call.Columns().size(); ++j) {
      const fb::detail::Column& c = call.Columns()[j];
      builder->setType(&st, j + 1, c.type);
      builder->setSubType(&st, j + 1, c.subType);
      builder->setLength(&st, j + 1, c.length);
      builder->setScale(&st, j + 1, c.scale);
      builder->setCharSet(&st, j + 1, c.charset);
    }
    IMessageMetadata* layout = builder->getMetadata(&st);
    builder->release();
    columns->release();
    const std::vector<fb::detail::Column> read = fb::detail::DescribeColumns(layout);
    std::vector<unsigned char> row(layout->getMessageLength(&st));
    IResultSet* rows = statement->openCursor(&st, t, nullptr, nullptr, layout, 0);
    std::vector<unsigned char>& messages = slice[i];
    const unsigned length = call.MessageLength();
    // Each fetched row appends one MessageLength-sized message; the resize may move the buffer, so
    // pointers into it are taken only after all procedures are read, below.
    while (rows->fetchNext(&st, row.data()) == IStatus::RESULT_OK) {
      std::int32_t number;
      // The number is read as four bytes through memcpy, which does not depend on the row buffer's
      // alignment.
      std::memcpy(&number, row.data() + read[0].offset, sizeof number);
      numbers.emplace_back(number, i);
      messages.resize(messages.size() + length);
      unsigned char* message = messages.data() + messages.size() - length;
      for (std::size_t j = 0; j < call.Columns().size(); ++j)
        fb::detail::CopyValue(read[j + 1], row.data(), call.Columns()[j], message);
    }
    rows->close(&st);
    layout->release();
    statement->free(&st);
  }
  t->commit(&st);
  // Sorting the (number, procedure) pairs puts every procedure's calls into one recorded order;
  // next[p] counts the pairs of procedure p seen so far, so p's k-th pair in number order takes
  // p's k-th fetched message.
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::size_t> next(calls_.size(), 0);
  calls.clear();
  for (const auto& [number, procedure] : numbers) {
    const unsigned char* message =
        slice[procedure].data() + next[procedure]++ * calls_[procedure]->MessageLength();
    calls.push_back({number, procedure, message});
  }
}

LoopResult Replay::Pass(const PhaseInfo& phase) {
  // The index comes from pointer arithmetic, so `phase` must be an element of kPhases itself, not
  // a copy.
  const auto own = static_cast<std::size_t>(&phase - kPhases);
  ProcedureCall& ownCall = *calls_[own];
  BlockCall* block = blocks_.empty() ? nullptr : blocks_[own].get();
  const auto [first, last] = RecordedRange(recorder_, procedures_, phase.name);
  LoopResult result;
  std::vector<int> outcomes;
  std::vector<std::vector<unsigned char>> slice;
  std::vector<Call> calls;
  ITransaction* t = nullptr;
  // Takes `t` by reference, so it flushes into the current transaction; with no block (calls one
  // by one) nothing is ever held and it does nothing.
  auto flush = [&] {
    if (block != nullptr) block->Flush(t, outcomes);
  };
  double seconds = 0, cpu = 0;
  // Slices of kSlice numbers: first 1 and last 120000 give 1..50000, 50001..100000 and
  // 100001..120000.
  for (std::int64_t from = first; from <= last; from += kSlice) {
    Read(phase, from, std::min(last, from + kSlice - 1), slice, calls);
    const Stopwatch stopwatch;
    for (const Call& call : calls) {
      // Started lazily, on the first call after a commit; a transaction left open at the end of a
      // slice carries into the next one.
      if (t == nullptr) t = target_.StartTransaction();
      // Held own calls are flushed first so that this call does not overtake them; its outcome is
      // not kept.
      if (call.procedure != own) {
        flush();
        calls_[call.procedure]->Execute(t, call.message);
        continue;
      }
      // A call whose text is too long for a block runs alone, after a flush that keeps the
      // recorded order.
      if (block != nullptr && block->Fits(call.message)) {
        block->Add(call.message);
        if (block->Pending() == block->Capacity()) flush();
      } else {
        flush();
        outcomes.push_back(ownCall.Execute(t, call.message));
      }
      // Flushes before committing, so held calls belong to the committed transaction.
      if (++result.calls % kCallsBetweenCommits == 0) {
        flush();
        t->commit(&target_.status());
        t = nullptr;
      }
    }
    // A slice ends with nothing held: the next one is read in between.
    flush();
    const Elapsed e = stopwatch.Read();
    seconds += e.seconds;
    cpu += e.cpuSeconds;
  }
  // The final commit is timed as part of the pass.
  if (t != nullptr) {
    const Stopwatch stopwatch;
    t->commit(&target_.status());
    const Elapsed e = stopwatch.Read();
    seconds += e.seconds;
    cpu += e.cpuSeconds;
  }
  result.time = {seconds, cpu};
  for (int o : outcomes) ++result.outcomes[o];
  // Each own call must yield exactly one outcome: a single call pushes one, and each Flush appends
  // one per pending call.
  if (outcomes.size() != result.calls)
    throw std::runtime_error(std::string(phase.name) + ": outcomes of " +
                             std::to_string(outcomes.size()) + " calls out of " +
                             std::to_string(result.calls));
  return result;
}

}  // namespace bench
