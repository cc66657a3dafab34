// Statement texts with :NAME parameters: any text must parse without a
// crash, every parameter position must point at a '?' of the result, and no
// position may be claimed twice.
#include "platform/sql/named_parameters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const sql::ParsedSql parsed = sql::ParseNamedParameters(text);
  std::size_t markers = 0;
  for (const char c : parsed.text) markers += c == '?';
  std::set<unsigned> seen;
  for (const sql::NamedParameter& p : parsed.parameters) {
    if (p.name.empty() || p.positions.empty()) std::abort();
    for (const unsigned position : p.positions) {
      if (position >= markers || !seen.insert(position).second) std::abort();
    }
  }
  sql::ParseDecimal(text);
  return 0;
}
