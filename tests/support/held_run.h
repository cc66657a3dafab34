// Solvo and Subiekt GT test databases for a run that stops in the middle of
// its products phase until the test lets it go on: import configuration 5
// imports products only, product 50 was imported before and has changed
// since, and its update waits on a row lock that this object holds.
#pragma once

#include <memory>
#include <string>

#include "platform/firebird/transaction.h"
#include "tests/support/solvo_test_db.h"
#include "tests/support/subiekt_test_db.h"

namespace testing_support {

class HeldRun {
 public:
  static constexpr int kKonfiguracja = 5;

  // `name` names the Solvo database (the test's name, say).
  explicit HeldRun(const std::string& name);
  ~HeldRun();

  SolvoTestDb& Solvo() { return *solvo_; }
  // The configuration's log directory.
  std::string LogDir() const { return solvo_->Directory() + "/log/"; }
  // Waits (at most a minute) until the run is held: a statement of another
  // attachment has been running for a second, which in this small run only
  // the update waiting on the lock does. The products go in blocks, so the
  // phase having begun does not mean the held row has been sent yet.
  bool WaitUntilHeld();
  // Lets the held run go on.
  void Release();
  // KONFIMPORT.JESTURUCHOMIONY of the configuration, -1 for null; the host
  // has set it to 1 before the run.
  std::string JestUruchomiony();
  std::string Towary();  // how many products Solvo holds

 private:
  std::unique_ptr<SolvoTestDb> solvo_;
  std::unique_ptr<SubiektTestDb> subiekt_;
  std::unique_ptr<fb::Transaction> blokada_;
};

}  // namespace testing_support
