/*
 * Parses solvo-host's command line into a Command and splits the database name into the parts the
 * importer gets. ParseCommandLine first looks for --help anywhere, then requires the command
 * "run". It collects each "--name=value" or "--name value" into a fixed table of slots, refusing
 * unknown, valueless and repeated options, and then checks and converts the values. Each failure
 * is a UsageError with its own message. SplitDbName cuts off the host through HostPartLength and
 * the directory at the last separator.
 */
#include "host/command_line.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace host {

namespace {

// Where the host part ends (one past its colon), 0 when there is none.
std::size_t HostPartLength(std::string_view db) {
  // A bracketed host ends at "]:": "[::1]:/dir/a.fdb" has its "]:" at 4, so the host part is
  // "[::1]:" of length 6; without "]:" there is no host part.
  if (db.starts_with('[')) {
    const std::size_t close = db.find("]:");
    return close == std::string_view::npos ? 0 : close + 2;
  }
  const std::size_t colon = db.find(':');
  if (colon == std::string_view::npos) return 0;
  // "C:\dir\crm.fdb" has a letter and then a colon at 1, so it counts as a drive and has no host
  // part; a one-letter host name is read the same way.
  if (colon == 1 && std::isalpha(static_cast<unsigned char>(db[0]))) return 0;
  // "server:/dir/crm.fdb" has its colon at 6, so the host part is "server:" of length 7.
  return colon + 1;
}

// The whole text must be a decimal number that fits 32 bits: from_chars reports values out of
// range, and a stop before the end catches trailing text ("12x" stops at 'x').
std::int32_t ParseInteger(std::string_view option, std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || ptr != end) {
    throw UsageError("--" + std::string(option) + " needs a 32-bit integer, got \"" +
                     std::string(text) + "\"");
  }
  return value;
}

// An empty value means the option was not given.
struct OptionSlot {
  std::string_view name;
  std::optional<std::string> value;
};

}  // namespace

// The directory runs through the last '/' or '\' after the host: "crm.fdb" alone gives {"", "",
// "crm.fdb"}, and "server:/dir/" gives an empty file, which ParseCommandLine refuses.
DbName SplitDbName(std::string_view db) {
  const std::size_t hostLength = HostPartLength(db);
  const std::string_view rest = db.substr(hostLength);
  const std::size_t separator = rest.find_last_of("/\\");
  const std::size_t pathLength = separator == std::string_view::npos ? 0 : separator + 1;
  return DbName{std::string(db.substr(0, hostLength)), std::string(rest.substr(0, pathLength)),
                std::string(rest.substr(pathLength))};
}

Command ParseCommandLine(const std::vector<std::string>& args) {
  // --help anywhere wins, even after bad arguments, and returns the default Command, whose kind is
  // kHelp.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") return Command{};
  }
  if (args.empty()) throw UsageError("no command given");
  if (args[0] != "run") throw UsageError("unknown command \"" + args[0] + "\"");

  OptionSlot slots[] = {{"db", {}},         {"config", {}},   {"session", {}}, {"op", {}},
                        {"transcript", {}}, {"importer", {}}, {"json", {}}};
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) throw UsageError("unexpected argument \"" + arg + "\"");
    std::string_view name = std::string_view(arg).substr(2);
    std::optional<std::string> value;
    // A value after '=' may be empty: "--json=" gives an empty string, which the checks below
    // refuse.
    if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
      value = std::string(name.substr(equals + 1));
      name = name.substr(0, equals);
    }
    OptionSlot* slot = nullptr;
    for (OptionSlot& candidate : slots) {
      if (candidate.name == name) slot = &candidate;
    }
    if (slot == nullptr) throw UsageError("unknown option \"--" + std::string(name) + "\"");
    // Without '=', the next argument is the value even if it starts with "--": in "--db --config
    // 7", "--config" becomes the database name.
    if (!value) {
      if (i + 1 == args.size()) throw UsageError("--" + std::string(name) + " needs a value");
      value = args[++i];
    }
    if (slot->value) throw UsageError("--" + std::string(name) + " given twice");
    slot->value = std::move(value);
  }

  // Binds the slots by their position in the array above, so the two lists must name the options
  // in the same order.
  const auto& [db, config, session, operation, transcript, importer, json] = slots;
  if (!db.value) throw UsageError("--db is required");
  if (!config.value) throw UsageError("--config is required");

  Command command;
  command.kind = Command::Kind::kRun;
  RunOptions& run = command.run;
  run.db = SplitDbName(*db.value);
  // "server:/dir/" has a host and a directory but no file name.
  if (run.db.file.empty()) {
    throw UsageError("--db \"" + *db.value + "\" does not name a database file");
  }
  run.config = ParseInteger(config.name, *config.value);
  // Options not given keep RunOptions' defaults, such as operation 550.
  if (session.value) run.session = ParseInteger(session.name, *session.value);
  if (operation.value) run.operation = ParseInteger(operation.name, *operation.value);
  // An empty name given explicitly is refused, because an empty string in RunOptions means the
  // option's default.
  if (transcript.value) {
    if (transcript.value->empty()) throw UsageError("--transcript needs a file name");
    run.transcript = *transcript.value;
  }
  if (importer.value) {
    if (importer.value->empty()) throw UsageError("--importer needs a path");
    run.importer = *importer.value;
  }
  if (json.value) {
    if (json.value->empty()) throw UsageError("--json needs a file name");
    run.json = *json.value;
  }
  return command;
}

std::string UsageText() {
  return "Usage: solvo-host run --db HOST:PATH --config ID [options]\n"
         "\n"
         "Starts the importer, drives one import run with window messages and shows\n"
         "what the importer reports. On a terminal a progress line below the log\n"
         "names the phase, the rows done of the total, the rate and the time left;\n"
         "without one there is no progress line, only a line per tenth. At the end\n"
         "it prints one summary line per phase (rows, added, unchanged, updated,\n"
         "refused, errors; removed for the removals) and the run's outcome.\n"
         "\n"
         "  --db HOST:PATH      Solvo database, e.g. localhost:/tmp/demo/crm.fdb\n"
         "                      (without HOST: the importer connects locally)\n"
         "  --config ID         import configuration id (KONFIMPORT)\n"
         "  --session N         host session id sent with WM_INI; the run lock the\n"
         "                      importer takes for it stays with that session\n"
         "                      (default: a session of the run's own, the number of\n"
         "                      the host's connection to the Solvo database; its\n"
         "                      lock is released when the run ends)\n"
         "  --op CODE           operation sent with WM_START: 502 products,\n"
         "                      503 customers, 510 invoices, 550 full import (default)\n"
         "  --transcript FILE   write every message received as one JSON line\n"
         "  --importer PATH     importer executable (default: subiektgt-import\n"
         "                      beside solvo-host)\n"
         "  --json FILE         write the end summary as one JSON document, for\n"
         "                      monitoring: outcome, exitStatus, errors and per\n"
         "                      phase code, name, rows, analysed, added, unchanged,\n"
         "                      updated, refused, removed, rejects, errors, completed\n"
         "  --help              show this text\n"
         "\n"
         "Exit status: 0 import finished, 1 import stopped, failed or crashed,\n"
         "2 bad arguments or the importer could not be started.\n"
         "Ctrl-C asks the importer to stop; a second Ctrl-C kills it.\n";
}

}  // namespace host
