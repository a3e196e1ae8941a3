// Whole-file reads and atomic replacement of files the program does not own
// (another program's settings), so that a crash never leaves half a file; and
// opening outside input for reading without ever waiting on it.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace calidor::platform {

// The file's bytes; nothing when it does not exist. Raises calidor::Error
// "Cannot read <file>: <reason>" when it exists but cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& fileName);
// Replaces the file's contents: a temporary file in the same folder is
// written, flushed to disk and renamed over the old one, keeping its
// permissions (a new file gets 0666 less the umask). Raises calidor::Error
// "Cannot write <file>: <reason>"; the old file is then unchanged.
void ReplaceFileAtomically(const std::string& fileName, std::string_view text);
// The same without raising: 0, or the errno of the step that failed.
int ReplaceFileContents(const std::string& fileName, std::string_view text);
// Removes the temporary files that a replacement of the file left behind when
// its process was killed; those of processes still running stay.
void RemoveAbandonedReplacements(const std::string& fileName);

// The regular file opened for binary reading, or null. Anything else at that
// name (a folder, a device, a pipe, which would read as nothing, forever or
// endlessly) is refused like a missing file, and opening never waits.
std::FILE* OpenRegularFileForReading(const std::string& fileName);

}  // namespace calidor::platform
