#pragma once
// The one error type of the engine: every failure that reaches a user carries a message meant for them.

#include <stdexcept>
#include <string>

namespace lumetra {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message);
};

}  // namespace lumetra
