// Names of the phase codes that the importer announces with WM_ETAP.
#pragma once

#include <cstdint>

namespace host {

// nullptr for a code the host does not know.
const char* PhaseName(std::int64_t code);

// The phases that remove records deleted at the source rather than import rows.
bool IsRemovalPhase(std::int64_t code);

}  // namespace host
