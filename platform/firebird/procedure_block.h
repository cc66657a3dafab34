// Several calls of one executable stored procedure in one round trip.
//
// Firebird 3 has no batch interface, but an EXECUTE BLOCK can call the
// procedure once per row and hand each call's outputs back as a row of its
// own. The block declares its inputs as the server describes the
// procedure's own call (a text blob as a VARCHAR of a fixed room), so each
// value reaches the procedure converted as that call converts it. The rows
// run in order; when one fails, the rows before it keep their work, its own
// work is undone and the rest do not run, as if each row had been a
// statement of its own.
//
// A block of each size up to Capacity() is prepared when first needed and
// kept until the connection closes. Same thread rules as Database.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"

namespace fb {

class StoredProc;

class ProcedureBlock : public Statement {
 public:
  // `procedure` must outlive the block and keep its transaction. `maxRows`:
  // the most rows one round trip may carry; `textRoom`: the bytes a text
  // blob input may take in a block.
  ProcedureBlock(StoredProc& procedure, std::size_t maxRows, unsigned textRoom);
  ~ProcedureBlock() override;

  // Reads how the server calls the procedure and prepares the largest
  // block. Raises FirebirdError when the server refuses the block or a
  // parameter's type cannot be declared in one. Done by the first Add.
  void Prepare();
  // Rows per round trip: maxRows, or fewer where the server's limits on a
  // message or a statement text leave room for fewer.
  std::size_t Capacity();

  // The inputs of the row being added, in declared order; they keep their
  // values from row to row.
  Value& Input(std::size_t index);
  // Takes the row as its inputs stand. False, taking nothing, when a value
  // cannot travel in the block (a text longer than its room, a value its
  // parameter cannot take): such a row is called on its own, which reports
  // whatever is wrong with it. Takes at most Capacity() rows.
  bool Add();
  std::size_t Rows() const;
  // Forgets the rows taken, without running them.
  void Clear() noexcept { rowCount_ = 0; }

  // Runs the rows taken, in order, in one round trip, and forgets them.
  // Returns how many ran: all of them, or those before the row that failed;
  // a server error stays here (calling that row on its own gives the error
  // to report). A cancel (Database::CancelOperation, or no answer in time)
  // ends the block too, and Cancellation() holds it: the rows after those
  // that ran must not be called again. What the transaction's beforeUse
  // raises and a failure to read an output of a row that ran pass through.
  std::size_t Execute();
  // The cancel that ended the last Execute, if one did.
  const std::optional<FirebirdError>& Cancellation() const { return cancellation_; }
  // An output of row `row` of the last Execute, in declared order.
  const Value& Output(std::size_t row, std::size_t index) const;

  void ReleaseServerObjects() noexcept override;

 private:
  struct Layout;
  struct Form;

  Form& FormFor(std::size_t rows);
  std::size_t Run(Form& form, std::size_t rows);

  StoredProc& procedure_;
  const std::size_t maxRows_;
  const unsigned textRoom_;
  std::unique_ptr<Layout> layout_;            // null until prepared
  std::vector<std::unique_ptr<Form>> forms_;  // by rows - 1; null until needed
  std::vector<Value> inputs_;
  std::vector<unsigned char> rows_;  // the rows taken, each as layout_ says
  std::size_t rowCount_ = 0;
  std::vector<std::vector<Value>> outputs_;
  std::optional<FirebirdError> cancellation_;
};

}  // namespace fb
