// Scene-file INI parsing and writing (see IniFile.h).
#include "scene/IniFile.h"

#include "core/Convert.h"

namespace calidor {

// Each line goes through AddSection and AddEntry, which index only the first section and first key
// of each name, so a repeat in the text is kept for Text but shadowed for lookups.
void TIniContent::Parse(std::string_view text) {
    Section* current = nullptr;
    ForEachLine(text, [&](std::string_view raw) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') return;
        // A header must both start with '[' and end with ']'; "[]" makes a section with an empty
        // name, and "[A" falls through to the key test below.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = &AddSection(Trim(std::string_view(line).substr(1, line.size() - 2)));
            return;
        }
        // The first '=' splits the line, so "a = b=c" gives key "a" and value "b=c"; both sides
        // are trimmed again.
        size_t equals = line.find('=');
        if (!current || equals == std::string::npos) return;
        AddEntry(*current, Trim(std::string_view(line).substr(0, equals)),
                 Trim(std::string_view(line).substr(equals + 1)));
    });
}

std::string TIniContent::Text() const {
    std::string text;
    // CR LF, so that the files read the same on every system we build for.
    for (const Section& section : sections_) {
        text += "[" + section.name + "]\r\n";
        for (const Entry& entry : section.entries) text += entry.key + "=" + entry.value + "\r\n";
        text += "\r\n";
    }
    return text;
}

TIniContent::Section& TIniContent::AddSection(std::string_view name) {
    // A repeated name still gets a section of its own (so its lines do not
    // join the first), but only the first one is ever found.
    sections_.push_back(Section{std::string(name), {}, {}});
    firstSection_.emplace(UpperCase(name), sections_.size() - 1);
    return sections_.back();
}

const TIniContent::Section* TIniContent::FindSection(std::string_view name) const {
    auto found = firstSection_.find(UpperCase(name));
    return found == firstSection_.end() ? nullptr : &sections_[found->second];
}

void TIniContent::AddEntry(Section& section, std::string_view key, std::string_view value) {
    section.entries.push_back(Entry{std::string(key), std::string(value)});
    section.firstEntry.emplace(UpperCase(key), section.entries.size() - 1);
}

bool TIniContent::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

// The returned pointer points into the entries vector, so a later Write or Parse that adds an
// entry or a section may leave it dangling.
const std::string* TIniContent::Find(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (!found) return nullptr;
    auto entry = found->firstEntry.find(UpperCase(key));
    return entry == found->firstEntry.end() ? nullptr : &found->entries[entry->second].value;
}

// Looks the section up in firstSection_ directly, since FindSection only hands out a const
// section; names and keys match without regard to case, and only the first of duplicate keys
// changes.
void TIniContent::Write(std::string_view section, std::string_view key, std::string_view value) {
    auto found = firstSection_.find(UpperCase(section));
    Section& target = found == firstSection_.end() ? AddSection(section) : sections_[found->second];
    auto entry = target.firstEntry.find(UpperCase(key));
    if (entry == target.firstEntry.end()) AddEntry(target, key, value);
    else target.entries[entry->second].value = value;
}

}  // namespace calidor
