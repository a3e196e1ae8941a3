// The program's own resources (data linked into the executable, RCDATA on
// Windows) looked up by name, and the mapping of the scene files' Windows-style
// file names onto the files of this OS.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calidor::platform {

// The bytes of the resource `name` linked into the program; names are compared
// without regard to case. Nothing when the program holds no such resource. The
// bytes stay valid for the whole run.
std::optional<std::span<const unsigned char>> FindProgramResource(std::string_view name);

// A file name as scene files write it (".\Scenes\Flame.3dm", backslashes as
// folder separators) in the form the OS opens. Relative names stay relative to
// the current folder.
std::string NativeFileName(std::string_view name);
// The reverse, for names the program hands to the scene: a name of this OS in
// the Windows style of scene files, whose file-name part the archive lookup
// finds ("/opt/calidor/" gives "\opt\calidor\").
std::string SceneFileName(std::string_view nativeName);

}  // namespace calidor::platform
