// The settings store on Linux: one text file per key under
// $XDG_CONFIG_HOME/calidor-registry, replaced atomically on every write
// (see Settings.h for the layout).
#include "platform/Settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/Convert.h"
#include "core/Error.h"
#include "platform/Files.h"

namespace calidor::platform {

namespace {

using ValueList = std::vector<std::pair<std::string, std::string>>;

// A settings file larger than this is not a settings file.
constexpr off_t kMaxFileSize = 16 * 1024 * 1024;

// The C library's text for an errno value, used in the messages of Error.
std::string SystemText(int error) { return std::strerror(error); }

// --- Where keys live ---

std::string HomeFolder() {
    // Only an absolute $HOME is used; otherwise the user's passwd entry, and /tmp when neither
    // gives a folder, so a path can always be formed.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
    return "/tmp";
}

std::string ConfigFolder() {
    // Only an absolute $XDG_CONFIG_HOME counts; a relative one is ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') return config;
    // An unset or relative $XDG_CONFIG_HOME falls back to ~/.config.
    return HomeFolder() + "/.config";
}

// "<prefix>HH": the byte in two upper-case hexadecimal digits.
std::string HexByte(unsigned char c, std::string_view prefix) {
    static const char* digits = "0123456789ABCDEF";
    // A prefix of "%" and byte 0x1B give "%1B"; each nibble indexes the digit string.
    return std::string(prefix) + digits[c >> 4] + digits[c & 15];
}

// One name of a key path as a file or folder name.
std::string EscapeKeyName(std::string_view name) {
    std::string result;
    for (size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        // '/' would open a new folder level, '%' is escaped so the encoding stays unambiguous,
        // control bytes are kept out of file names, and a leading '.' is escaped so no name is
        // hidden or becomes "." or ".."; ".." becomes "%2E.".
        bool special = c == '%' || c == '/' || c < 0x20 || c == 0x7F || (i == 0 && c == '.');
        result += special ? HexByte(c, "%") : std::string(1, char(c));
    }
    return result;
}

// --- The text of a key file ---

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are trimmed, the same blanks that EscapeText protects at the ends.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Escapes so that ParseText reads back exactly the same text: line breaks and control bytes would
// split or corrupt lines, and in a name '=' would end the name and a leading ';', '#' or '[' would
// make the line be skipped.
std::string EscapeText(std::string_view text, bool isName) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Only the first and last characters need protecting from TrimBlanks: " a " is written as
        // "\x20a\x20", while inner spaces stay as they are.
        bool atEnd = i == 0 || i + 1 == text.size();
        if (c == '\\') result += "\\\\";
        else if (c == '\n') result += "\\n";
        else if (c == '\r') result += "\\r";
        else if (c == '\t') result += "\\t";
        else if (c < 0x20 || c == 0x7F) result += HexByte(c, "\\x");
        else if (c == ' ' && atEnd) result += "\\x20";
        else if (isName && c == '=') result += "\\x3D";
        else if (isName && i == 0 && (c == ';' || c == '#' || c == '[')) result += HexByte(c, "\\x");
        else result += char(c);
    }
    return result;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes EscapeText and accepts hex digits of either case, so "\x3d" gives '='; a trailing
// backslash, an unknown escape or \x without two hex digits gives nullopt, and ParseText then
// drops the whole line.
std::optional<std::string> UnescapeText(std::string_view text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
        case '\\': result += '\\'; break;
        case 'n': result += '\n'; break;
        case 'r': result += '\r'; break;
        case 't': result += '\t'; break;
        case 'x': {
            int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            result += char(high * 16 + low);
            // Steps over both hex digits; the loop's ++i steps past the second.
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return result;
}

// Names are matched without regard to case (SameText), so "Width" and "WIDTH" are the same
// setting.
ValueList::iterator FindValue(ValueList& values, std::string_view name) {
    for (auto it = values.begin(); it != values.end(); ++it)
        if (SameText(it->first, name)) return it;
    return values.end();
}

ValueList ParseText(std::string_view text) {
    ValueList values;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; npos then consumes the rest of the text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = TrimBlanks(line);
        // Lines starting with ';', '#' or '[' are skipped, which covers the header FormatText
        // writes; section lines are ignored, so every value of a file lands in one list.
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;  // junk
        auto name = UnescapeText(TrimBlanks(line.substr(0, equals)));
        auto value = UnescapeText(TrimBlanks(line.substr(equals + 1)));
        if (!name || !value) continue;  // junk
        // For a name that appears twice, the first line wins and later ones are dropped.
        if (FindValue(values, *name) == values.end()) values.emplace_back(std::move(*name), std::move(*value));
    }
    return values;
}

// A two-line comment header naming the key, then one escaped Name=Value line for each entry in
// list order, so a rewrite keeps the order of existing values.
std::string FormatText(std::string_view keyPath, const ValueList& values) {
    std::string text = "; HKEY_CURRENT_USER\\" + std::string(keyPath) +
                       "\n; One setting a line: Name=Value. In both, \\\\ \\n \\r \\t and \\xHH stand for"
                       " a backslash, a line feed, a carriage return, a tab and any byte.\n";
    for (const auto& [name, value] : values) text += EscapeText(name, true) + "=" + EscapeText(value, false) + "\n";
    return text;
}

// --- Files ---

class FileDescriptor {
public:
    // Owns the descriptor; a negative value, as open returns on failure, is accepted and never
    // closed, so early returns need no cleanup.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Missing (ENOENT or ENOTDIR) is kept apart from Failed so that an absent key can be treated as
// empty, while an unreadable one is not.
enum class ReadResult { Ok, Missing, Failed };

// Reads the whole file; on failure `error` holds the reason.
ReadResult ReadWholeFile(const std::string& fileName, std::string& text, std::string& error) {
    // Without blocking: opening a FIFO would otherwise wait for a writer.
    FileDescriptor fd(open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        error = SystemText(errno);
        return ReadResult::Failed;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) {
        error = SystemText(errno);
        return ReadResult::Failed;
    }
    // A FIFO, device or folder that opened above is refused here, before any read.
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? SystemText(EISDIR) : "not a regular file";
        return ReadResult::Failed;
    }
    // The size is checked here from fstat and again while reading, since the file may grow in
    // between.
    if (info.st_size > kMaxFileSize) {
        error = SystemText(EFBIG);
        return ReadResult::Failed;
    }
    text.clear();
    char buffer[16384];
    for (;;) {
        ssize_t got = read(fd.get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // A read cut short by a signal is simply retried.
            if (errno == EINTR) continue;
            error = SystemText(errno);
            return ReadResult::Failed;
        }
        text.append(buffer, size_t(got));
        if (text.size() > size_t(kMaxFileSize)) {
            error = SystemText(EFBIG);
            return ReadResult::Failed;
        }
    }
    return ReadResult::Ok;
}

// Creates every missing folder of `folder` (private to the user, as the
// XDG configuration folders are). Returns 0 or the failing errno.
int MakeFolders(const std::string& folder) {
    // Tries each prefix that ends before a slash, starting the search after the first character so
    // the root itself is never created: "/home/u/.config/x" tries "/home", "/home/u",
    // "/home/u/.config", then the whole path; an EEXIST from any of them is not an error.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) return 0;
    }
}

// Replaces the file with `text` through a temporary file in the same folder.
// Returns 0 or the failing errno.
int ReplaceFile(const std::string& fileName, std::string_view text) {
    // The folder is the part before the last slash; the writing itself is left to
    // ReplaceFileContents.
    if (int error = MakeFolders(fileName.substr(0, fileName.rfind('/')))) return error;
    return ReplaceFileContents(fileName, text);
}

}  // namespace

void RemoveAbandonedSaves(std::string_view keyPath) { RemoveAbandonedReplacements(SettingsFileName(keyPath)); }

// Each backslash-separated name becomes one folder level and empty names (from doubled or edge
// backslashes) are skipped: Software\Calidor\Display becomes
// <config>/calidor-registry/Software/Calidor/Display.ini.
std::string SettingsFileName(std::string_view keyPath) {
    std::string relative;
    while (!keyPath.empty()) {
        size_t end = keyPath.find('\\');
        std::string_view name = keyPath.substr(0, end);
        keyPath.remove_prefix(end == std::string_view::npos ? keyPath.size() : end + 1);
        if (name.empty()) continue;
        relative += (relative.empty() ? "" : "/") + EscapeKeyName(name);
    }
    // A path that yields no name at all, empty or only backslashes, could name no file and is
    // refused with an Error.
    if (relative.empty()) throw Error("Settings key has no name: '" + std::string(keyPath) + "'");
    return ConfigFolder() + "/calidor-registry/" + relative + ".ini";
}

SettingsKey::SettingsKey(std::string keyPath, std::string fileName)
    : keyPath_(std::move(keyPath)), fileName_(std::move(fileName)) {}

// Null when the key's file does not exist, an Error when it exists but cannot be read, otherwise a
// key holding its parsed values.
std::unique_ptr<SettingsKey> SettingsKey::OpenForRead(std::string_view keyPath) {
    std::string fileName = SettingsFileName(keyPath);
    std::string text, error;
    switch (ReadWholeFile(fileName, text, error)) {
    case ReadResult::Missing:
        return nullptr;
    case ReadResult::Failed:
        throw Error("Settings could not be read from " + fileName + ": " + error);
    case ReadResult::Ok:
        break;
    }
    std::unique_ptr<SettingsKey> key(new SettingsKey(std::string(keyPath), fileName));
    key->values_ = ParseText(text);
    return key;
}

// Never returns null: a missing or unreadable file gives a key with no values, because
// WriteStrings reads the file again and throws rather than replacing a file it cannot read.
std::unique_ptr<SettingsKey> SettingsKey::OpenForWrite(std::string_view keyPath) {
    std::string fileName = SettingsFileName(keyPath);
    std::unique_ptr<SettingsKey> key(new SettingsKey(std::string(keyPath), fileName));
    std::string text, error;
    if (ReadWholeFile(fileName, text, error) == ReadResult::Ok) key->values_ = ParseText(text);
    return key;
}

// Answers from the values loaded at open or after the last write, without reading the file again;
// names are compared without regard to case.
std::optional<std::string> SettingsKey::ReadString(std::string_view name) const {
    for (const auto& [stored, value] : values_)
        if (SameText(stored, name)) return value;
    return std::nullopt;
}

void SettingsKey::WriteString(std::string_view name, std::string_view value) {
    WriteStrings({{std::string(name), std::string(value)}});
}

// Existing names keep their place and stored spelling and take the new value, while new names are
// appended in the order given; values_ changes only after the file has been replaced, so a thrown
// Error leaves the key's values as they were.
void SettingsKey::WriteStrings(const std::vector<std::pair<std::string, std::string>>& changes) {
    auto fail = [&](const std::string& reason) {
        throw Error("Settings could not be saved to " + fileName_ + ": " + reason);
    };
    // Start from the file as it is now, so that nothing written meanwhile is lost.
    std::string text, error;
    ValueList values;
    switch (ReadWholeFile(fileName_, text, error)) {
    case ReadResult::Failed:
        fail(error);  // never replace a file whose values we could not read
        break;
    case ReadResult::Ok:
        values = ParseText(text);
        break;
    case ReadResult::Missing:
        break;
    }
    for (const auto& [name, value] : changes) {
        auto it = FindValue(values, name);
        if (it == values.end()) values.emplace_back(name, value);
        else it->second = value;
    }
    // A failure to create the folders or to replace the file throws with that errno's text.
    if (int code = ReplaceFile(fileName_, FormatText(keyPath_, values))) fail(SystemText(code));
    values_ = std::move(values);
}

}  // namespace calidor::platform
