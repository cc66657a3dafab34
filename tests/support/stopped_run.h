// What a stopped run leaves behind, checked the same way wherever a test
// stops one: the end message reporting it, the abort block closing the run
// log, and the working log kept with the abort block as its end.
#pragma once

#include <string>

namespace testing_support {

class ScriptedHost;

// The working log of branch 1 in `logDir` ends with the abort block. `what`
// names the case in the failure messages.
void ExpectWorkingLogStopped(const std::string& logDir, const std::string& what = "");

// The run `host` drives has ended as a stopped run: one end message
// reporting it, "IMPORT PRZERWANY!" and no success line in the run log,
// and the working log in `logDir` ending with the abort block.
void ExpectStoppedRun(const ScriptedHost& host, const std::string& logDir);

}  // namespace testing_support
