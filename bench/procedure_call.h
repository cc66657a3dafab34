// One import procedure in one attachment, called the ways the benchmark's
// bare loops call it: once per recorded call, or for several recorded calls
// in one EXECUTE BLOCK, with nothing of the importer between. A recorded
// call is the procedure's input message with each text blob laid out as a
// VARCHAR the recorded texts fit in (the server makes the blobs, as it does
// for the importer).
#pragma once

#include <firebird/Interface.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/firebird/codec.h"

namespace bench {

class ProcedureCall {
 public:
  // `textRoom`: the longest recorded text of a blob input, in bytes.
  ProcedureCall(Firebird::IAttachment* attachment, Firebird::ThrowStatusWrapper& status,
                const std::string& procedure, unsigned inputCount, unsigned textRoom);
  ~ProcedureCall();
  ProcedureCall(const ProcedureCall&) = delete;
  ProcedureCall& operator=(const ProcedureCall&) = delete;

  const std::string& Procedure() const { return procedure_; }
  // The layout of a recorded call, and its columns.
  Firebird::IMessageMetadata* Recorded() const { return recorded_; }
  const std::vector<fb::detail::Column>& Columns() const { return columns_; }
  unsigned MessageLength() const { return length_; }
  // The procedure's declared input layout (text blobs as blobs).
  Firebird::IMessageMetadata* Declared() const { return declared_; }

  // Runs one call; returns its outcome (-1 for none).
  int Execute(Firebird::ITransaction* transaction, const unsigned char* call);
  // The outcome among the outputs of a message laid out by `outputs` (the
  // procedure's own, or a block's, which declares the same).
  int Outcome(Firebird::IMessageMetadata* outputs, const unsigned char* message) const;
  Firebird::IMessageMetadata* Outputs() const { return output_; }

  Firebird::IAttachment* Attachment() const { return attachment_; }
  Firebird::ThrowStatusWrapper& Status() const { return status_; }

 private:
  Firebird::IAttachment* attachment_;
  Firebird::ThrowStatusWrapper& status_;
  std::string procedure_;
  Firebird::IStatement* statement_ = nullptr;
  Firebird::IMessageMetadata* declared_ = nullptr;
  Firebird::IMessageMetadata* recorded_ = nullptr;
  Firebird::IMessageMetadata* output_ = nullptr;
  std::vector<fb::detail::Column> columns_;
  unsigned length_ = 0;
  unsigned outcome_ = 0;  // the output OAKCJA
  std::vector<unsigned char> out_;
};

// Several recorded calls of one procedure per round trip, as the importer
// sends them: an EXECUTE BLOCK of as many rows as fb::ProcedureBlock would
// choose for at most `maxRows`, text blobs in VARCHARs of `blockTextRoom`
// bytes; a call with a longer text cannot join (the importer sends it on its
// own).
class BlockCall {
 public:
  BlockCall(ProcedureCall& call, std::size_t maxRows, unsigned blockTextRoom);
  ~BlockCall();
  BlockCall(const BlockCall&) = delete;
  BlockCall& operator=(const BlockCall&) = delete;

  std::size_t Capacity() const { return capacity_; }
  // Whether the recorded call's texts fit a block.
  bool Fits(const unsigned char* call) const;
  // Takes the call (which must stay in place until Flush).
  void Add(const unsigned char* call) { pending_.push_back(call); }
  std::size_t Pending() const { return pending_.size(); }
  // Runs the pending calls in one round trip; appends their outcomes.
  void Flush(Firebird::ITransaction* transaction, std::vector<int>& outcomes);

 private:
  struct Form;
  Form& FormFor(std::size_t rows, Firebird::ITransaction* transaction);

  ProcedureCall& call_;
  std::vector<fb::detail::Column> blockRow_;
  std::vector<std::string> inputTypes_, outputTypes_;
  std::size_t capacity_ = 1;
  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<const unsigned char*> pending_;
};

}  // namespace bench
