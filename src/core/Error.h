// The one exception type of the program: it carries the message text that is
// shown to the user, exactly as the failing operation worded it.
#pragma once

#include <stdexcept>
#include <string>

namespace calidor {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A text that should have been a number (or a boolean) but is not.
class ConvertError : public Error {
public:
    using Error::Error;
};

}  // namespace calidor
