// The importer's full import in a process of its own: this program started
// again with --importer-run, its results read back from its output.
#pragma once

#include <string>

#include "bench/importer_pass.h"

namespace bench {

struct ImportRequest {
  std::string solvoPath;
  std::string dsn;
  std::string logDir;
  bool sources = false;  // also fetch each pass's source query alone
};

ImportResult ImportInChild(const ImportRequest& request);

// The child's side: runs the import and writes its results to standard
// output; returns the exit code.
int ImporterChild(const ImportRequest& request);

}  // namespace bench
