/*
 * Calls one import procedure either one call per round trip or many calls in one block statement,
 * using call buffers laid out ahead of time. ProcedureCall prepares EXECUTE PROCEDURE, describes
 * the call layout with text blobs as VARCHAR, and reads each call's outcome column. BlockCall
 * takes that layout, works out how many rows a block holds, prepares one block statement per row
 * count on first use, and runs the calls in pending_ through Flush. Both use the ProcedureCall's
 * attachment and status wrapper.
 */
#include "bench/procedure_call.h"

#include <cstring>
#include <stdexcept>

#include "platform/firebird/block_text.h"

namespace bench {

using namespace Firebird;

namespace {

// `layout` with each text blob turned into a VARCHAR of `room` bytes in the
// blob's character set.
IMessageMetadata* BlobsAsText(IMessageMetadata* layout, unsigned room, ThrowStatusWrapper& st) {
  // The builder starts from layout, so fields that are not text blobs keep their type and length.
  IMetadataBuilder* builder = layout->getBuilder(&st);
  for (unsigned i = 0; i < layout->getCount(&st); ++i) {
    if (layout->getType(&st, i) != SQL_BLOB || layout->getSubType(&st, i) != isc_blob_text)
      continue;
    builder->setType(&st, i, SQL_VARYING);
    builder->setSubType(&st, i, 0);
    builder->setLength(&st, i, room);
    builder->setCharSet(&st, i, layout->getCharSet(&st, i));
  }
  // The caller owns the returned metadata and must release it; only the builder is released here.
  IMessageMetadata* text = builder->getMetadata(&st);
  builder->release();
  return text;
}

}  // namespace

ProcedureCall::ProcedureCall(IAttachment* attachment, ThrowStatusWrapper& status,
                             const std::string& procedure, unsigned inputCount, unsigned textRoom)
    : attachment_(attachment), status_(status), procedure_(procedure) {
  std::string sql = "EXECUTE PROCEDURE " + procedure + "(";
  // With inputCount 3 the text becomes EXECUTE PROCEDURE name(?, ?, ?).
  for (unsigned i = 0; i < inputCount; ++i) sql += i == 0 ? "?" : ", ?";
  sql += ")";
  ITransaction* t = attachment_->startTransaction(&status_, 0, nullptr);
  statement_ =
      attachment_->prepare(&status_, t, 0, sql.c_str(), 1, IStatement::PREPARE_PREFETCH_METADATA);
  t->commit(&status_);
  declared_ = statement_->getInputMetadata(&status_);
  recorded_ = BlobsAsText(declared_, textRoom, status_);
  output_ = statement_->getOutputMetadata(&status_);
  // columns_ and length_ describe recorded_, the layout that every call buffer passed to Execute
  // must follow.
  columns_ = fb::detail::DescribeColumns(recorded_);
  length_ = recorded_->getMessageLength(&status_);
  out_.resize(output_->getMessageLength(&status_));
  // Every import procedure answers an id and an outcome, OAKCJA; which
  // comes first varies.
  for (unsigned i = 0; i < output_->getCount(&status_); ++i) {
    if (std::string(output_->getField(&status_, i)) == "OAKCJA") outcome_ = i;
  }
}

ProcedureCall::~ProcedureCall() {
  for (IMessageMetadata* m : {declared_, recorded_, output_}) {
    if (m != nullptr) m->release();
  }
  if (statement_ != nullptr) {
    // If free throws, release still drops this object's reference to the statement interface.
    try {
      statement_->free(&status_);
    } catch (const FbException&) {
      statement_->release();
    }
  }
}

int ProcedureCall::Execute(ITransaction* transaction, const unsigned char* call) {
  // The input is read with the recorded_ layout, so text sits in VARCHAR fields where declared_
  // has blobs.
  statement_->execute(&status_, transaction, recorded_, const_cast<unsigned char*>(call), output_,
                      out_.data());
  return Outcome(output_, out_.data());
}

// Takes the layout as a parameter, so Flush can read outcomes from a block's output rows as well
// as from a single call's.
int ProcedureCall::Outcome(IMessageMetadata* outputs, const unsigned char* message) const {
  std::int16_t isNull;
  std::memcpy(&isNull, message + outputs->getNullOffset(&status_, outcome_), sizeof isNull);
  if (isNull != 0) return -1;
  const unsigned offset = outputs->getOffset(&status_, outcome_);
  // A SMALLINT outcome is read as 16 bits and any other type as 32 bits; memcpy keeps unaligned
  // reads defined. A null outcome returns -1.
  if (outputs->getType(&status_, outcome_) == SQL_SHORT) {
    std::int16_t v;
    std::memcpy(&v, message + offset, sizeof v);
    return v;
  }
  std::int32_t v;
  std::memcpy(&v, message + offset, sizeof v);
  return v;
}

struct BlockCall::Form {
  IStatement* statement = nullptr;
  IMessageMetadata* in = nullptr;
  IMessageMetadata* out = nullptr;
  std::vector<fb::detail::Column> inputs;
  std::vector<unsigned char> inBuffer, outBuffer;
};

BlockCall::BlockCall(ProcedureCall& call, std::size_t maxRows, unsigned blockTextRoom)
    : call_(call) {
  ThrowStatusWrapper st(fb_get_master_interface()->getStatus());
  // The block row has its own text room, so a block's VARCHAR fields can be narrower than the
  // single call's; Fits checks each call against them.
  IMessageMetadata* row = BlobsAsText(call.Declared(), blockTextRoom, st);
  blockRow_ = fb::detail::DescribeColumns(row);
  const unsigned rowLength = row->getMessageLength(&st);
  row->release();
  st.dispose();
  for (const auto& c : blockRow_) inputTypes_.push_back(fb::detail::DeclaredType(c, 1));
  for (const auto& c : fb::detail::DescribeColumns(call.Outputs()))
    outputTypes_.push_back(fb::detail::DeclaredType(c, 1));
  capacity_ =
      fb::detail::RowsPerBlock(call.Procedure(), inputTypes_, outputTypes_, rowLength, maxRows);
  // One slot for each block size from 1 to capacity_, filled by FormFor on first use; unused slots
  // stay empty and the destructor skips them.
  forms_.resize(capacity_);
}

BlockCall::~BlockCall() {
  ThrowStatusWrapper st(fb_get_master_interface()->getStatus());
  for (auto& f : forms_) {
    if (!f) continue;
    f->in->release();
    f->out->release();
    try {
      f->statement->free(&st);
    } catch (const FbException&) {
      f->statement->release();
    }
  }
  st.dispose();
}

bool BlockCall::Fits(const unsigned char* call) const {
  const auto& recorded = call_.Columns();
  for (std::size_t j = 0; j < recorded.size(); ++j) {
    // Only VARCHAR columns that are wider in the call layout than in the block row can overflow;
    // all other columns always fit.
    if (recorded[j].type != SQL_VARYING || recorded[j].length <= blockRow_[j].length) continue;
    std::int16_t isNull;
    std::memcpy(&isNull, call + recorded[j].nullOffset, sizeof isNull);
    ISC_USHORT used;
    std::memcpy(&used, call + recorded[j].offset, sizeof used);
    // A VARCHAR's first two bytes hold its used length. With a call room of 32000 and a block room
    // of 4000, a non-null 5000-byte value does not fit.
    if (isNull == 0 && used > blockRow_[j].length) return false;
  }
  return true;
}

BlockCall::Form& BlockCall::FormFor(std::size_t rows, ITransaction* transaction) {
  // at turns a row count of 0 or above capacity_ into an out_of_range exception; Flush never asks
  // for 0.
  std::unique_ptr<Form>& form = forms_.at(rows - 1);
  if (form) return *form;
  // Prepared when first needed, in the measured transaction, as the
  // importer prepares its blocks.
  ThrowStatusWrapper& st = call_.Status();
  auto made = std::make_unique<Form>();
  const std::string sql =
      fb::detail::ProcedureBlockText(call_.Procedure(), inputTypes_, outputTypes_, rows);
  made->statement = call_.Attachment()->prepare(&st, transaction, 0, sql.c_str(), 1,
                                                IStatement::PREPARE_PREFETCH_METADATA);
  made->in = made->statement->getInputMetadata(&st);
  made->out = made->statement->getOutputMetadata(&st);
  made->inputs = fb::detail::DescribeColumns(made->in);
  made->inBuffer.assign(made->in->getMessageLength(&st), 0);
  made->outBuffer.assign(made->out->getMessageLength(&st), 0);
  form = std::move(made);
  return *form;
}

void BlockCall::Flush(ITransaction* transaction, std::vector<int>& outcomes) {
  if (pending_.empty()) return;
  Form& form = FormFor(pending_.size(), transaction);
  const auto& recorded = call_.Columns();
  const std::size_t n = recorded.size();
  for (std::size_t r = 0; r < pending_.size(); ++r) {
    for (std::size_t j = 0; j < n; ++j)
      fb::detail::CopyValue(recorded[j], pending_[r], form.inputs[r * n + j], form.inBuffer.data());
  }
  ThrowStatusWrapper& st = call_.Status();
  IResultSet* rows =
      form.statement->openCursor(&st, transaction, form.in, form.inBuffer.data(), form.out, 0);
  std::size_t ran = 0;
  // One output row is expected per call, in call order, so the outcomes line up with the pending
  // calls.
  while (ran < pending_.size() &&
         rows->fetchNext(&st, form.outBuffer.data()) == IStatus::RESULT_OK) {
    outcomes.push_back(call_.Outcome(form.out, form.outBuffer.data()));
    ++ran;
  }
  rows->close(&st);
  if (ran != pending_.size())
    throw std::runtime_error("a block of " + call_.Procedure() + " ran " + std::to_string(ran) +
                             " of " + std::to_string(pending_.size()) + " calls");
  // pending_ is cleared only after every call has run; if an exception is thrown, the calls stay
  // pending.
  pending_.clear();
}

}  // namespace bench
