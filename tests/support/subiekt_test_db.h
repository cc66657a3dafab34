// Subiekt GT stand-in databases for tests: made by scripts/subiekt-db on the
// local PostgreSQL server, with their ODBC data source in an ODBC
// configuration file of the test program's own (ODBCINI is set for the
// whole process, so the importer started by the test finds it too).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class SubiektTestDb {
 public:
  // A new stand-in; `name` is made unique to this test program.
  static std::unique_ptr<SubiektTestDb> Create(const std::string& name, int scale = 1);
  ~SubiektTestDb();

  // The ODBC data source name, also the PostgreSQL database name.
  const std::string& Dsn() const { return dsn_; }
  // Runs SQL on the stand-in as PostgreSQL's superuser.
  void Execute(const std::string& sql);
  // The first column of the first row of a select on the stand-in, as
  // text ("" when none).
  std::string Scalar(const std::string& select);
  // Changes the stand-in as a user would between two runs (scripts/subiekt-db
  // change with these options) and returns the lines it printed, one per
  // change.
  std::vector<std::string> Change(const std::string& options);
  // Adds a data source of its own pointing to another database.
  static void AddDataSource(const std::string& dsn, const std::string& database);
  // Adds a copy of this stand-in's data source that reaches the server
  // through `port` on 127.0.0.1 (a relay's, say) and returns its name.
  std::string DataSourceThrough(int port) const;

 private:
  SubiektTestDb() = default;
  // The lines a command prints; it must succeed.
  static std::vector<std::string> Output(const std::string& command);
  std::string dsn_;
};

}  // namespace testing_support
