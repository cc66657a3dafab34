/*
 * Runs the full import in a second copy of this program and carries its results back as text
 * lines. ImportInChild builds a shell command for this executable with --importer-run, reads the
 * child's standard output through popen and parses it. ImporterChild, on the child's side, runs
 * ImporterRun::FullImport and prints each value in the order the parser reads it. Each pass line
 * comes before its summary lines, because the parser attaches a summary only to a pass it has
 * already read.
 */
#include "bench/child.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace bench {
namespace {

// Wraps text in single quotes for the shell; each inner quote closes the quoting, is escaped, and
// reopens it, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ThisProgram() {
  char path[PATH_MAX];
  // One byte is left spare and the string is built from the returned length, because readlink does
  // not end the path with a zero.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) throw std::runtime_error("cannot find this program's file");
  return std::string(path, static_cast<std::size_t>(length));
}

const PhaseInfo& PhaseNamed(const std::string& name) {
  const PhaseInfo* phase = FindPhase(name);
  if (phase == nullptr) throw std::runtime_error("unknown pass in the child's output: " + name);
  return *phase;
}

}  // namespace

int ImporterChild(const ImportRequest& request) {
  try {
    ImporterRun run(request.solvoPath, request.dsn, request.logDir);
    const ImportResult r = run.FullImport(request.sources);
    std::ostringstream out;
    for (const PassResult& p : r.passes) {
      out << "pass " << p.phase->name << " " << p.rows << " " << p.time.seconds << " "
          << p.time.cpuSeconds << "\n";
      for (const std::string& line : p.summary)
        out << "summary " << p.phase->name << " " << line << "\n";
    }
    out << "import " << r.time.seconds << " " << r.time.cpuSeconds << " " << r.peakKilobytes
        << "\n";
    for (const SourceRead& s : r.sources)
      out << "source " << s.phase->name << " " << s.rows << " " << s.bytes << " " << s.atExecute
          << " " << s.time.seconds << " " << s.time.cpuSeconds << " " << s.execute.seconds << "\n";
    // The whole report is written at once and flushed before the exit code is returned, so the
    // parent's read gets every line.
    std::cout << out.str() << std::flush;
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "bench-przebiegow --importer-run: " << e.what() << "\n";
    return 1;
  }
}

ImportResult ImportInChild(const ImportRequest& request) {
  const std::string command = Quoted(ThisProgram()) + " --importer-run --solvo-db " +
                              Quoted(request.solvoPath) + " --dsn " + Quoted(request.dsn) +
                              " --log-dir " + Quoted(request.logDir) +
                              (request.sources ? " --sources" : "");
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) throw std::runtime_error("cannot start " + command);
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, child) != nullptr) output += buffer;
  // Any nonzero status from the shell or the child stops here, before any line is parsed.
  if (pclose(child) != 0) throw std::runtime_error("the importer's run failed");

  ImportResult r;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string kind, name;
    in >> kind;
    if (kind == "pass") {
      PassResult p;
      in >> name >> p.rows >> p.time.seconds >> p.time.cpuSeconds;
      p.phase = &PhaseNamed(name);
      r.passes.push_back(p);
    } else if (kind == "summary") {
      in >> name;
      std::string text;
      // After the name, getline keeps the separating space, which substr(1) then drops.
      std::getline(in, text);
      for (PassResult& p : r.passes) {
        if (p.phase->name == name) p.summary.push_back(text.substr(1));
      }
    } else if (kind == "import") {
      in >> r.time.seconds >> r.time.cpuSeconds >> r.peakKilobytes;
    } else if (kind == "source") {
      SourceRead s;
      in >> name >> s.rows >> s.bytes >> s.atExecute >> s.time.seconds >> s.time.cpuSeconds >>
          s.execute.seconds;
      s.phase = &PhaseNamed(name);
      r.sources.push_back(s);
    }
  }
  // A run counts only if it printed one pass line per entry of kPhases.
  if (r.passes.size() != std::size(kPhases))
    throw std::runtime_error("the importer's run reported " + std::to_string(r.passes.size()) +
                             " passes");
  return r;
}

}  // namespace bench
