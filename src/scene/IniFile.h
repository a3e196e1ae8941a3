// The parsed content of a scene file: sections of key=value entries, looked up
// without regard to case, where the first section and the first key of a name
// win. Written back in the order in which sections and keys were created.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calidor {

class TIniContent {
public:
    // Lines end at CR, LF or CR LF; each is trimmed of blanks and control
    // characters. Empty lines, ';' lines, lines before the first section and
    // lines without '=' are skipped.
    void Parse(std::string_view text);
    // Every section in creation order: its header, its entries, an empty line.
    std::string Text() const;

    bool SectionExists(std::string_view section) const;
    // The value of the first occurrence of key in the first section of that
    // name, or null when either is absent.
    const std::string* Find(std::string_view section, std::string_view key) const;
    // Replaces the first occurrence's value, or appends the key (creating the
    // section after the others when needed).
    void Write(std::string_view section, std::string_view key, std::string_view value);
    bool Empty() const { return sections_.empty(); }

private:
    struct Entry {
        std::string key, value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        std::unordered_map<std::string, size_t> firstEntry;  // upper-case key -> index
    };

    Section& AddSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    static void AddEntry(Section& section, std::string_view key, std::string_view value);

    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> firstSection_;  // upper-case name -> index
};

}  // namespace calidor
