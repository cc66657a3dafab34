// Rows a whole pass has taken to send several in one round trip and not sent
// yet, and what stops a row that would never have started had they been sent
// one by one.
#pragma once

#include <string>

// What a whole pass that holds rows back offers to whatever must come after
// those rows: a message to the host, a single-record import, any other use
// of the shared transaction. Import thread only.
class TZalegleWiersze {
 public:
  virtual ~TZalegleWiersze() = default;
  // Sends and accounts for every row held back. When one of them fails, the
  // pass reports that row's error as its own (the row's key, the rollback,
  // the stop) and raises TWierszPorzucony.
  virtual void Wyslij() = 0;
  // A line for the run log alone (no message goes with it) written while a
  // row is made ready for its call: kept with that row and written in its
  // place, when the rows held back before it have been accounted for, so
  // that they need not be sent for it. False when the pass holds nothing
  // back or no row is being made ready: the caller writes it as usual.
  virtual bool DopiszDoWiersza(const std::string& linia) = 0;
};

// Raised through whatever asked for the held rows to be sent when one of
// them ended the pass: the row that asked comes after the failing one, so it
// must not go on. Not a std::exception, so that no handler on the way takes
// it for an error of its own; the pass that held the rows catches it.
struct TWierszPorzucony {};
