// Internal to ProcedureBlock, and pure: the text of an EXECUTE BLOCK that
// calls one procedure for several rows, the types it declares, and how many
// rows fit in one round trip.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/codec.h"

namespace fb::detail {

// What a block keeps within: 64 KB, the limit Firebird 3 documents for a
// message and a statement text, less a little. (A 3.0.11 server over TCP
// took a 200 KB message and a 580 KB text, but beyond a few dozen rows a
// larger block gains nothing, and another server or client may hold to it.)
inline constexpr std::size_t kMessageLimit = 64000;
inline constexpr std::size_t kStatementTextLimit = 64000;

// How a block declares a parameter of `column`'s type, e.g. "INTEGER",
// "VARCHAR(80) CHARACTER SET WIN1250", "NUMERIC(15,2)"; a dialect 1
// timestamp is a "DATE". Raises FirebirdError for a type or a character set
// it cannot name.
std::string DeclaredType(const Column& column, int dialect);

// EXECUTE BLOCK (A0 <inputTypes[0]> = ?, A1 …, …) RETURNS (O0 <outputTypes[0]>,
// …) AS BEGIN, then for each row: EXECUTE PROCEDURE <procedure>(:A…, …)
// RETURNING_VALUES :O0, …; SUSPEND; and END. Row r's inputs are
// A(r·n) to A(r·n + n − 1), n being the number of inputs.
std::string ProcedureBlockText(std::string_view procedure,
                               const std::vector<std::string>& inputTypes,
                               const std::vector<std::string>& outputTypes, std::size_t rows);

// The rows one block may carry: as many as `messageLimit` has room for when
// each row's inputs take `rowMessageLength` bytes, at least one, at most
// `maxRows`.
std::size_t RowsPerBlock(std::size_t rowMessageLength, std::size_t maxRows,
                         std::size_t messageLimit = kMessageLimit);

// RowsPerBlock, then fewer while the block's text would be longer than
// `textLimit`; 0 when not even one row's text fits.
std::size_t RowsPerBlock(std::string_view procedure, const std::vector<std::string>& inputTypes,
                         const std::vector<std::string>& outputTypes, std::size_t rowMessageLength,
                         std::size_t maxRows, std::size_t messageLimit = kMessageLimit,
                         std::size_t textLimit = kStatementTextLimit);

}  // namespace fb::detail
