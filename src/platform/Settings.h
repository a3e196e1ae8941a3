// The settings store: string values under registry-style key paths such as
// "Software\Quenwick Software\Calidor 1", kept for the current user.
//
// Each key is one human-readable text file:
//     $XDG_CONFIG_HOME/calidor-registry/<key path>.ini
// where every "\" of the key path is a folder ($XDG_CONFIG_HOME defaults to
// ~/.config), so the key above is ~/.config/calidor-registry/Software/
// Quenwick Software/Calidor 1.ini. A "/" in a key name is written "%2F", a
// "%" as "%25", control characters as "%XX" and a leading "." as "%2E".
//
// The file holds one value per line, "Name=Value"; lines that are empty or
// start with ";" or "#" (and "[...]" lines) are comments. In names and values
// "\\", "\n", "\r", "\t" and "\xHH" stand for a backslash, a line feed, a
// carriage return, a tab and any byte, so every byte sequence round-trips;
// the writer uses them for control characters, for "=" in names and for blanks
// at either end. Blanks around names and values are ignored when reading.
// Names compare without regard to ASCII case, as registry names do; a name
// given twice keeps its first value; a line that does not parse is skipped.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calidor::platform {

// The file that holds the key. Raises calidor::Error for a key path without
// any name in it.
std::string SettingsFileName(std::string_view keyPath);

// Removes the temporary files that a copy killed while it saved the key left
// beside the key's file (those of running copies stay).
void RemoveAbandonedSaves(std::string_view keyPath);

class SettingsKey {
public:
    // The key's values as they are now. Nothing when the key does not exist;
    // nothing is ever created by reading. Raises calidor::Error when the file
    // exists but cannot be read or is no regular file (the values in it are
    // then left alone).
    static std::unique_ptr<SettingsKey> OpenForRead(std::string_view keyPath);
    // A key to write to; its folders and file are created by the first write.
    static std::unique_ptr<SettingsKey> OpenForWrite(std::string_view keyPath);

    std::optional<std::string> ReadString(std::string_view name) const;
    // Stores the values (name, value) at once. The file is re-read, changed
    // and replaced atomically (a temporary file in the same folder, flushed
    // to disk, then renamed over the old one), so a crash leaves either the
    // old or all of the new values, and values written meanwhile by another
    // copy are kept. Raises calidor::Error "Settings could not be saved to
    // <file>: <reason>" when the file cannot be read (anything but a regular
    // file, such as a FIFO, is refused without waiting on it) or written;
    // the old file is then unchanged.
    void WriteStrings(const std::vector<std::pair<std::string, std::string>>& values);
    void WriteString(std::string_view name, std::string_view value);

    const std::string& FileName() const { return fileName_; }
    const std::vector<std::pair<std::string, std::string>>& Values() const { return values_; }

private:
    SettingsKey(std::string keyPath, std::string fileName);

    std::string keyPath_;
    std::string fileName_;
    std::vector<std::pair<std::string, std::string>> values_;
};

}  // namespace calidor::platform
