// The message of the Error an action raises, for tests that compare it.
//
//   EXPECT_EQ(test::ErrorOf([&] { mesh.EnsureLoaded(); }), "...");
#pragma once

#include "core/Error.h"

#include <functional>
#include <string>

namespace calidor::test {

// The message, or "(no error)" when the action raises nothing.
inline std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace calidor::test
