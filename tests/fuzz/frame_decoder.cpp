// The window message frame decoder takes bytes from any local peer: whatever
// it accepts must encode back to the same bytes, and nothing may crash it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/window/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (const auto header = win::wire::DecodeHeader(bytes, error)) {
    if (header->textLength && *header->textLength != win::wire::kNoText &&
        *header->textLength > win::wire::kMaxTextBytes) {
      std::abort();  // the limit is the decoder's to enforce
    }
  }
  error.clear();
  const auto frame = win::wire::DecodeFrame(bytes, error);
  if (!frame) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (win::wire::EncodeFrame(*frame) != bytes) std::abort();
  return 0;
}
