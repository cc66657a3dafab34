// Internal: conversions between Values and the server's message buffers.
// Every type conversion of the layer happens here.
#pragma once

#include <firebird/Interface.h>

#include <string>
#include <vector>

#include "platform/firebird/ref.h"
#include "platform/firebird/value.h"

namespace fb::detail {

// One parameter or column of a prepared statement, as the server declared it.
struct Column {
  std::string name;  // alias for select columns, field name otherwise
  unsigned type = 0;
  int subType = 0;
  unsigned length = 0;
  int scale = 0;
  unsigned charset = 0;
  unsigned offset = 0;
  unsigned nullOffset = 0;
  // A text blob parameter sent as VARCHAR(length): the server makes the blob
  // itself, which saves the client a round trip to create it.
  bool blobAsText = false;
};

std::vector<Column> DescribeColumns(Firebird::IMessageMetadata* meta);

// The input layout `meta` (described by `declared`) with every text blob
// parameter turned into a VARCHAR as long as the message leaves room for,
// and its columns in `columns`; an empty Ref, leaving `columns` alone, when the
// statement has no text blob parameter or no room for one.
Ref<Firebird::IMessageMetadata> BlobsAsTextLayout(Firebird::IMessageMetadata* meta,
                                                  const std::vector<Column>& declared,
                                                  std::vector<Column>& columns);

// Where blobs are created and read; borrowed for one call.
struct BlobContext {
  Firebird::IAttachment* attachment;
  Firebird::ITransaction* transaction;
};

// Writes value into the message buffer as the column's type; raises
// FirebirdError when it does not fit (text too long, not a number). Returns
// false, writing nothing, when a blob sent as text is longer than its room:
// that value needs the layout with real blobs.
bool Encode(const Value& value, const Column& column, unsigned char* buffer,
            const BlobContext& blobs);
// Copies a value as Encode left it in `from`'s place of `source` to `to`'s
// place of `target`; both columns are of one type.
void CopyValue(const Column& from, const unsigned char* source, const Column& to,
               unsigned char* target);
// Reads the column from the message buffer into value.
void Decode(const Column& column, const unsigned char* buffer, Value& value,
            const BlobContext& blobs);

// The program's date-time (days since 30 Dec 1899) and the server's timestamp.
ISC_TIMESTAMP ToTimestamp(dt::DateTime value);
dt::DateTime FromTimestamp(ISC_DATE date, ISC_TIME time);

}  // namespace fb::detail
