/*
 * Passes a user-facing message unchanged to std::runtime_error.
 */
#include "core/base/error.h"

namespace lumetra {

Error::Error(const std::string& message) : std::runtime_error(message) {}

}  // namespace lumetra
