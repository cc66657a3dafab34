// MagazynDef is typed by an administrator and ends up inside a query: every
// symbol it yields must come back out of the query's IN list as one string
// literal holding exactly that symbol, so no text can leave the literal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "subiektgt/magazyny.h"

namespace {

// The literal of one IN-list line ("'A''B'" or "'A''B',"), read back.
std::string ReadLiteral(std::string line, bool last) {
  if (!last) {
    if (line.empty() || line.back() != ',') std::abort();
    line.pop_back();
  }
  if (line.size() < 2 || line.front() != '\'' || line.back() != '\'') std::abort();
  std::string value;
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    if (line[i] == '\'') {
      if (i + 2 >= line.size() || line[i + 1] != '\'') std::abort();  // a lone quote
      ++i;
    }
    value += line[i];
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string def(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> symbols = RozbijMagazynDef(def);
  const std::vector<std::string> lines = ZapytanieMagazynow(symbols);
  if (symbols.empty()) {
    if (lines.size() != 4) std::abort();
    return 0;
  }
  // SELECT, columns, FROM, WHERE ... IN (, one line per symbol, ), ORDER BY.
  if (lines.size() != symbols.size() + 6) std::abort();
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    if (ReadLiteral(lines[4 + k], k + 1 == symbols.size()) != symbols[k]) std::abort();
  }
  return 0;
}
