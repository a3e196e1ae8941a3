// A temporary folder for one test with byte-level file helpers; removed with
// everything in it afterwards.
#pragma once

#include <string>
#include <vector>

#include "support/Sandbox.h"

namespace calidor::testing {

class TempFolder : public test::TempDir {
public:
    // The full name of a file in the folder, as a string.
    std::string File(const std::string& name) const { return *this / name; }

    void Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        test::WriteText(Path() / name, std::string(bytes.begin(), bytes.end()));
    }
    void Write(const std::string& name, const std::string& text) const { test::WriteText(Path() / name, text); }
    std::vector<unsigned char> Read(const std::string& name) const { return ReadFile(Path() / name); }

    static std::vector<unsigned char> ReadFile(const std::filesystem::path& file) {
        std::string text = test::ReadText(file);
        return std::vector<unsigned char>(text.begin(), text.end());
    }
};

}  // namespace calidor::testing
