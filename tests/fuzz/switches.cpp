// The command line comes from whoever starts the importer: any arguments,
// split here at NUL bytes, must be searched without a crash, and a valued
// switch must also be found as a switch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/przelaczniki.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  std::size_t start = 0;
  for (std::size_t end; (end = input.find('\0', start)) != std::string::npos; start = end + 1)
    arguments.push_back(input.substr(start, end - start));
  arguments.push_back(input.substr(start));
  // The first argument doubles as the name searched for.
  const std::string name = arguments.front().substr(0, 16);
  UstawArgumenty(arguments);
  if (LiczbaArgumentow() != static_cast<int>(arguments.size())) std::abort();
  for (const char* known : {"wrotka", "ID", "DBHOST", "DBPATH", "DBFILE", "SHOW"}) {
    if (!WartoscPrzelacznika(known).empty() && !JestPrzelacznik(known)) std::abort();
  }
  if (!WartoscPrzelacznika(name).empty() && !JestPrzelacznik(name)) std::abort();
  return 0;
}
