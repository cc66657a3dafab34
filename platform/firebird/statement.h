// Internal base of Query and StoredProc: one prepared server statement with
// its parameter and result buffers. Prepared once and kept while its text is
// unchanged; released when its connection closes.
#pragma once

#include <firebird/Interface.h>

#include <string>
#include <vector>

#include "platform/firebird/codec.h"
#include "platform/firebird/value.h"

namespace fb {

class Database;
class Transaction;

class Statement {
 public:
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Database* GetDatabase() const { return database_; }
  Transaction* GetTransaction() const { return transaction_; }
  void SetTransaction(Transaction* transaction);

  // Called by the connection and the transaction.
  virtual void ReleaseServerObjects() noexcept;
  virtual void TransactionEnding() noexcept;
  void DatabaseGone() noexcept;

 protected:
  Statement(Database* database, Transaction* transaction);
  virtual ~Statement();

  bool Prepared() const { return statement_ != nullptr; }
  // Prepares `sql` unless it is the text already prepared.
  void Prepare(const std::string& sql);
  void Unprepare() noexcept;
  const std::string& PreparedText() const { return preparedText_; }

  std::size_t InputCount() const { return declaredInputs_.columns.size(); }
  const std::vector<detail::Column>& OutputColumns() const { return outputs_; }
  bool HasCursor() const;

  // Encodes inputs[i] for the i-th '?' of the prepared statement, then runs
  // it. A statement with a cursor opens it; any other statement fills the
  // outputs (EXECUTE PROCEDURE) into `row`.
  void Run(const std::vector<const Value*>& inputs, std::vector<Value>& row);
  // Fetches the next cursor row into `row`; false at the end of the data.
  bool Fetch(std::vector<Value>& row);
  bool CursorOpen() const { return cursor_ != nullptr; }
  void CloseCursor() noexcept;

 private:
  // One way to lay out the input message: what the server is told of it,
  // its columns and the buffer the values are encoded into.
  struct InputLayout {
    Firebird::IMessageMetadata* meta = nullptr;
    std::vector<detail::Column> columns;
    std::vector<unsigned char> buffer;
    void Reset() noexcept;
  };

  // Encodes the values into the first layout they fit and returns it.
  InputLayout& Bind(const std::vector<const Value*>& inputs);
  bool EncodeInto(const std::vector<const Value*>& inputs, InputLayout& layout);
  void DecodeRow(std::vector<Value>& row);
  detail::BlobContext Blobs();

  Database* database_;
  Transaction* transaction_;
  Firebird::IStatement* statement_ = nullptr;
  Firebird::IMessageMetadata* outMeta_ = nullptr;
  Firebird::IResultSet* cursor_ = nullptr;
  unsigned type_ = 0;
  std::string preparedText_;
  InputLayout declaredInputs_;
  // The inputs with text blobs sent as text (no metadata when the statement
  // has none); used whenever the texts fit, otherwise the blobs are created
  // one by one.
  InputLayout blobsAsTextInputs_;
  std::vector<detail::Column> outputs_;
  std::vector<unsigned char> outBuffer_;
};

}  // namespace fb
