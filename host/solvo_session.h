// The host's own connection to the Solvo database for one run, kept while
// the run lasts as the CRM keeps its own: it gives the run a session of its
// own and releases the run lock that the importer took for that session.
// Main thread only.
#pragma once

#include <cstdint>

#include "host/command_line.h"
#include "platform/firebird/database.h"
#include "platform/firebird/query.h"
#include "platform/firebird/transaction.h"

namespace host {

class SolvoSession {
 public:
  // Connects as the server administrator, whose password it reads through
  // the bootstrap account, as the importer does. Raises std::runtime_error
  // with the server's message (which never holds a password).
  explicit SolvoSession(const DbName& db);

  // The session id: the server's number of this connection, which no other
  // connection to the server has while this one is open.
  std::int32_t Id() const { return id_; }

  // Releases the run lock with SP_USUNBLOKADE, in a transaction of its own.
  // Raises std::runtime_error with the server's message.
  void ReleaseLock(std::int32_t lockId);

 private:
  fb::Database database_;
  fb::Transaction transaction_;
  fb::Query query_;
  std::int32_t id_ = 0;
};

}  // namespace host
