// Records what a full import sends to the Solvo import procedures. In a
// database kept for the purpose each procedure is wrapped by one with the
// same parameters that stores each call's inputs in a table of its own,
// numbered across all the procedures in the order of the calls and marked
// with the pass that made it, and then calls the original: the import runs
// as it would, and the bare loops replay exactly its calls.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/firebird/database.h"

namespace bench {

struct ProcedureParameter {
  std::string name;
  std::string type;  // as a declaration writes it: "VARCHAR(80)", "INTEGER"
};

struct ProcedureParameters {
  std::vector<ProcedureParameter> inputs;
  std::vector<ProcedureParameter> outputs;
};

// The parameters as the system tables hold them, each list in declared order.
ProcedureParameters ReadProcedureParameters(fb::Database& db, const std::string& procedure);

// Wraps each of `procedures` by its recorder.
void InstallRecorders(fb::Database& db, const std::vector<std::string>& procedures);

// Run on the importer's connection before a pass: its calls are marked with
// `pass` from then on (a no-op in a database without recorders).
std::string MarkPassStatement(const std::string& pass);

// The longest text a blob input of `procedure` was given, in bytes (at
// least 1).
unsigned LongestRecordedText(fb::Database& db, const std::string& procedure);

// The first and last number of the calls `pass` made to any of `procedures`;
// {1, 0} when none.
std::pair<std::int64_t, std::int64_t> RecordedRange(fb::Database& db,
                                                    const std::vector<std::string>& procedures,
                                                    const std::string& pass);

// The select of the calls `pass` made to `procedure` numbered from..to:
// the call's number, then its inputs, in call order.
std::string RecordedCallsSelect(fb::Database& db, const std::string& procedure,
                                const std::string& pass, std::int64_t from, std::int64_t to);

}  // namespace bench
