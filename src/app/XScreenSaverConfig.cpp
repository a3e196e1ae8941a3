// XScreenSaver's settings file as text (see XScreenSaverConfig.h). The file
// is an X resource file: a line ending with a backslash goes on in the next,
// and the entries of "programs:" are separated by the two characters "\n".
#include "app/XScreenSaverConfig.h"

#include <cctype>

#include "core/Error.h"

namespace calidor {

namespace {

// A carriage return counts as blank, so lines from files with CRLF endings trim the same way.
constexpr std::string_view kBlanks = " \t\r";

// An all-blank input gives an empty view rather than npos arithmetic.
std::string_view TrimLeft(std::string_view s) {
    size_t start = s.find_first_not_of(kBlanks);
    return start == std::string_view::npos ? std::string_view() : s.substr(start);
}

std::string_view TrimRight(std::string_view s) {
    size_t end = s.find_last_not_of(kBlanks);
    return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// X joins a line that ends with a backslash (nothing after it) to the next.
bool Continues(std::string_view line) { return EndsWith(line, "\\"); }

struct Lines {
    std::vector<std::string> items;
    bool finalNewline = true;
};

// Text is cut at each '\n', and a trailing newline gives no empty last item but sets finalNewline.
// So "a\nb" gives {"a", "b"} with finalNewline false, "a\n\n" gives {"a", ""}, and empty text
// gives no items with finalNewline true.
Lines SplitLines(std::string_view text) {
    Lines lines;
    lines.finalNewline = text.empty() || text.back() == '\n';
    while (!text.empty()) {
        size_t end = text.find('\n');
        lines.items.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// Every line is followed by '\n', and the last one is removed again when the source text had none,
// so SplitLines then JoinLines gives the text back unchanged.
std::string JoinLines(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines.items) text += line + "\n";
    if (!lines.finalNewline && !text.empty()) text.pop_back();
    return text;
}

// The lines [first, last] of the "programs" resource.
struct Block {
    size_t first = 0, last = 0;
};

// The resource name of a logical line: "programs" of "programs:",
// "*programs:" and "XScreenSaver.programs:".
std::string_view ResourceName(std::string_view line) {
    // Lines starting with '!' or '#' are comments. The name is what follows the last '*' or '.',
    // so "XScreenSaver.programs" and "*programs" both give "programs".
    line = TrimLeft(line);
    if (line.empty() || line[0] == '!' || line[0] == '#') return {};
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    std::string_view name = Trim(line.substr(0, colon));
    size_t separator = name.find_last_of("*.");
    return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

// Continued lines are skipped together with their first line, so a continuation that looks like
// "name:" is never taken for a resource. Setting i to end lets the loop's ++i move to the next
// logical line.
std::optional<Block> FindPrograms(const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t end = i;
        while (end + 1 < lines.size() && Continues(lines[end])) ++end;
        if (ResourceName(lines[i]) == "programs") return Block{i, end};
        i = end;
    }
    return std::nullopt;
}

// The resource's value: the lines joined without their continuation backslashes.
std::string BlockValue(const std::vector<std::string>& lines, const Block& block) {
    std::string value;
    for (size_t i = block.first; i <= block.last; ++i) {
        std::string_view line = lines[i];
        if (i == block.first) line.remove_prefix(line.find(':') + 1);
        if (i < block.last && Continues(line)) line.remove_suffix(1);
        value += line;
    }
    return value;
}

// Visual names consist of letters, digits, '_' and '-' only.
bool IsVisualChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

// For `- GL: "Fire" fire -root` this gives Enabled false, Visual "GL", Name "Fire" and Command
// "fire -root". Text before a colon counts as a visual only if every character is a visual
// character, so "sh -c a:b" keeps its colon in the command, and an unclosed quote leaves the name
// in the command.
std::optional<TXScreenSaverEntry> ParseEntry(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    TXScreenSaverEntry entry;
    if (text[0] == '-') {
        entry.Enabled = false;
        text = TrimLeft(text.substr(1));
    }
    size_t colon = text.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        std::string_view visual = text.substr(0, colon);
        bool plain = true;
        for (char c : visual) plain = plain && IsVisualChar(c);
        if (plain) {
            entry.Visual = std::string(visual);
            text = TrimLeft(text.substr(colon + 1));
        }
    }
    if (!text.empty() && text[0] == '"') {
        size_t close = text.find('"', 1);
        if (close != std::string_view::npos) {
            entry.Name = std::string(text.substr(1, close - 1));
            text = TrimLeft(text.substr(close + 1));
        }
    }
    entry.Command = std::string(TrimRight(text));
    return entry;
}

// The value is split at the two characters backslash and 'n', and blank pieces yield no entry, so
// "a \n\n b" gives two entries.
std::vector<TXScreenSaverEntry> ParseEntries(const std::string& value) {
    std::vector<TXScreenSaverEntry> entries;
    std::string_view rest = value;
    while (true) {
        size_t separator = rest.find("\\n");
        if (auto entry = ParseEntry(rest.substr(0, separator))) entries.push_back(*entry);
        if (separator == std::string_view::npos) break;
        rest.remove_prefix(separator + 2);
    }
    return entries;
}

// Builds the text in the order ParseEntry reads it: a '-' when disabled, the visual followed by ":
// \t", the quoted name, then the command.
std::string EntryText(const TXScreenSaverEntry& entry) {
    std::string text = entry.Enabled ? "" : "-";
    if (!entry.Visual.empty()) text += entry.Visual + ": \t";
    if (!entry.Name.empty()) text += "\"" + entry.Name + "\" ";
    return text + entry.Command;
}

// Adds the entry after the block's last entry, ending it as that one ended.
void AppendEntry(std::vector<std::string>& lines, const Block& block, const TXScreenSaverEntry& entry) {
    std::string line = "  " + EntryText(entry);
    std::string_view last = lines[block.last];
    if (block.last > block.first && Trim(last).empty()) {
        // The list ends with a continued separator and an empty line: ours goes before it.
        lines.insert(lines.begin() + std::ptrdiff_t(block.last), line + " \t\\n\\");
        return;
    }
    std::string body(TrimRight(last));
    bool separated = EndsWith(body, "\\n");
    bool emptyList = block.last == block.first && Trim(body.substr(body.find(':') + 1)).empty();
    if (emptyList) body += "\t\\";
    else body += separated ? "\\" : " \\n\\";
    lines[block.last] = body;
    lines.insert(lines.begin() + std::ptrdiff_t(block.last) + 1, line + (separated ? " \t\\n" : ""));
}

// Compares the first word of each command, so disabled entries count as well.
bool RunsProgram(const std::vector<TXScreenSaverEntry>& entries, const std::string& program) {
    for (const TXScreenSaverEntry& entry : entries)
        if (CommandProgram(entry.Command) == program) return true;
    return false;
}

// The app-defaults' list as the lines of a "programs:" resource of the user's file.
std::vector<std::string> DefaultProgramLines(std::string_view defaults) {
    Lines lines = SplitLines(defaults);
    std::optional<Block> block = FindPrograms(lines.items);
    if (!block) return {"programs:"};
    std::vector<std::string> result(lines.items.begin() + std::ptrdiff_t(block->first),
                                    lines.items.begin() + std::ptrdiff_t(block->last) + 1);
    result[0] = "programs:" + result[0].substr(result[0].find(':') + 1);
    return result;
}

}  // namespace

// Settings without a "programs" resource give an empty list.
std::vector<TXScreenSaverEntry> XScreenSaverEntries(std::string_view settings) {
    Lines lines = SplitLines(settings);
    std::optional<Block> block = FindPrograms(lines.items);
    return block ? ParseEntries(BlockValue(lines.items, *block)) : std::vector<TXScreenSaverEntry>{};
}

// Reads the first shell word. Quotes are removed, a backslash outside quotes takes the next
// character as it is, and the word ends at the first blank outside quotes, so "'/opt/my fire'
// -root" gives "/opt/my fire".
std::string CommandProgram(std::string_view command) {
    command = TrimLeft(command);
    std::string word;
    char quote = 0;
    for (size_t i = 0; i < command.size(); ++i) {
        char c = command[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
            else word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
        } else if (c == ' ' || c == '\t') {
            break;
        } else {
            word += c;
        }
    }
    return word;
}

// Characters outside letters, digits and "/._+-," and "=" cause single quoting, which
// CommandProgram strips again, and an empty name becomes "''". Quotes, backslashes and line breaks
// raise Error instead.
std::string ShellWord(std::string_view fileName) {
    bool plain = !fileName.empty();
    for (char c : fileName) {
        if (c == '\'' || c == '"' || c == '\\' || c == '\n' || c == '\r')
            throw Error("XScreenSaver cannot run a program whose file name holds quotes, backslashes or line breaks: " +
                        std::string(fileName));
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::string_view("/._+-,=").find(c) !=
                                                                              std::string_view::npos);
    }
    return plain ? std::string(fileName) : "'" + std::string(fileName) + "'";
}

// Returns nullopt when the program, compared by the first word of its command, is already listed;
// otherwise it returns the whole new settings text.
std::optional<std::string> AddXScreenSaverProgram(std::string_view settings, std::string_view defaults,
                                                  const TXScreenSaverEntry& entry) {
    std::string program = CommandProgram(entry.Command);
    Lines lines = SplitLines(settings);
    std::optional<Block> block = FindPrograms(lines.items);
    if (!block) {
        // Without a list of its own the user saw the defaults: ours joins those.
        if (!lines.finalNewline) lines.finalNewline = true;
        // A blank line separates the appended list from a non-blank last line.
        if (!lines.items.empty() && !Trim(lines.items.back()).empty()) lines.items.emplace_back();
        size_t first = lines.items.size();
        for (std::string& line : DefaultProgramLines(defaults)) lines.items.push_back(std::move(line));
        block = FindPrograms(lines.items);
        // If the search does not land on the first appended line, the appended range itself is
        // taken as the block.
        if (!block || block->first != first) block = Block{first, lines.items.size() - 1};
    }
    // The check runs after the defaults are merged, so a program already in the defaults is not
    // added twice.
    if (RunsProgram(ParseEntries(BlockValue(lines.items, *block)), program)) return std::nullopt;
    AppendEntry(lines.items, *block, entry);
    return JoinLines(lines);
}

}  // namespace calidor
