// The fixture files of tests/support/fixtures/ (the flame model, ...), found
// through CALIDOR_TEST_DATA, which ctest sets to the tests folder.
#pragma once

#include "support/Sandbox.h"

#include <cstdlib>
#include <string>

namespace calidor::test {

inline std::string FixtureFile(const std::string& name) {
    const char* root = std::getenv("CALIDOR_TEST_DATA");
    return std::string(root ? root : "tests") + "/support/fixtures/" + name;
}

inline std::string FixtureText(const std::string& name) { return ReadText(FixtureFile(name)); }

}  // namespace calidor::test
