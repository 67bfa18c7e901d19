#include "cli/status.h"

#include <cstring>

namespace brenlo::cli {

std::string ErrnoText(int err) { return std::strerror(err); }

}  // namespace brenlo::cli
