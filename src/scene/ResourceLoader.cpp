// The scene-file loader's reads, writes, object creation and paths (see
// ResourceLoader.h). Scene files are outside input: no value, however long or
// malformed, does more than yield a default or raise an Error.
#include "scene/ResourceLoader.h"

#include "assets/ResourceFile.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "platform/Resources.h"
#include "scene/MainScene.h"
#include "scene/SceneRegistry.h"

#include <charconv>
#include <exception>
#include <filesystem>
#include <system_error>

namespace calidor {

namespace {

const TSetNames kProcessOptionNames = {
    {"Render", poRender}, {"Animation", poAnimation}, {"Events", poEvents}, {"Select", poSelect}};

// The non-empty pieces of text between separators, trimmed.
std::vector<std::string> SplitComponents(std::string_view text, std::string_view separators) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Using <= lets the last piece, after the final separator, be read as well. "1,2" gives "1"
    // and "2"; "1, ,2" gives the same, because blank pieces are dropped.
    while (start <= text.size()) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        std::string part = Trim(text.substr(start, end - start));
        if (!part.empty()) parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

// The folder part of a scene file's file name, up to its last separator. Scene
// files write '\' and drive colons; '/' counts too, as this system's own
// separator (absolute names on Linux start with it).
std::string_view FolderPart(std::string_view name) {
    // "C:x.scn" gives "C:", and "a\b\c.scn" gives "a\b\".
    size_t separator = name.find_last_of("\\/:");
    return separator == std::string_view::npos ? std::string_view() : name.substr(0, separator + 1);
}

std::string ReadText(TStream& stream) {
    std::vector<unsigned char> bytes = stream.ReadAll();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::string CombinePath(std::string_view basePath, std::string_view name) {
    // A name that has a folder part is kept whole. Otherwise no separator is inserted, so basePath
    // must already end with one, as ".\" does.
    if (!FolderPart(name).empty()) return std::string(name);
    return std::string(basePath) + std::string(name);
}

std::string_view FileNamePart(std::string_view name) { return name.substr(FolderPart(name).size()); }

std::vector<std::string> ReadFileList(const std::string& fileName, bool fromDisk) {
    std::vector<std::string> lines;
    // A file that cannot be read gives an empty list.
    if (std::optional<std::vector<unsigned char>> bytes = ReadSceneFile(fileName, fromDisk))
        ForEachLine(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                    [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string FileListSetting(std::string_view fileListName) {
    std::string_view name = FileNamePart(fileListName);
    // "Lists/Maps.txt" gives "MapsIndex"; a name with no dot keeps all of it.
    return std::string(name.substr(0, name.rfind('.'))) + "Index";
}

// --- opening and closing ---

TResourceLoader::~TResourceLoader() {
    // Pending writes are flushed only when no exception is unwinding; errors during that flush are
    // swallowed.
    if (dirty_ && std::uncaught_exceptions() == 0) {
        try {
            Flush();
        } catch (const std::exception&) {
            // Callers that need to know call Close themselves.
        }
    }
}

void TResourceLoader::OpenForRead() {
    // Close first, so any unsaved writes to a previous file are flushed before the content is
    // replaced.
    Close();
    // Numbers are read with '.' whatever the locale: the conversions of
    // core/Convert.h never consult it.
    if (!FromReader && FileName.empty()) return;
    file_ = std::make_unique<TIniContent>();
    if (FromReader) {
        TResourceFileReader& reader = ResourceFileReader();
        // A resource that cannot be opened leaves the content empty rather than failing.
        if (reader.CreateStream(FileName)) {
            file_->Parse(ReadText(*reader.Stream()));
            reader.CloseStream();
        }
    } else {
        // Only regular files open: a scene may name a folder, a device or a pipe.
        TFileStream stream(platform::NativeFileName(FileName), TFileStream::Mode::Read);
        if (stream.Opened()) file_->Parse(ReadText(stream));
    }
}

void TResourceLoader::OpenForWrite() {
    Close();
    file_ = std::make_unique<TIniContent>();
    // Marked dirty at once, so Close writes the file even when nothing was written.
    dirty_ = true;
}

void TResourceLoader::Close() {
    if (dirty_) Flush();
    dirty_ = false;
    file_.reset();
}

void TResourceLoader::Flush() {
    // Writing goes to target + ".tmp" and is then renamed over the target, so a failed write
    // leaves the old file as it was.
    if (!file_ || FileName.empty()) return;
    std::string target = platform::NativeFileName(FileName);
    std::string temporary = target + ".tmp";
    std::string text = file_->Text();
    {
        TFileStream stream(temporary, TFileStream::Mode::Create);
        if (!stream.Opened() || stream.Write(text.data(), text.size()) != text.size())
            throw Error("TResourceLoader.Flush error: Cannot write " + FileName);
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        // A failed rename removes the temporary file before reporting the error.
        std::filesystem::remove(temporary, error);
        throw Error("TResourceLoader.Flush error: Cannot write " + FileName);
    }
}

// --- reading ---

const std::string* TResourceLoader::Find(std::string_view key) const {
    return file_ ? file_->Find(Section, key) : nullptr;
}

std::string TResourceLoader::ReadRaw(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = Find(key);
    // Unlike ReadString, an empty value stays empty here.
    return value ? *value : std::string(defaultValue);
}

bool TResourceLoader::ReadBool(std::string_view key, bool defaultValue) const {
    const std::string* value = Find(key);
    if (!value) return defaultValue;
    std::optional<int32_t> number = TryStrToInt(*value);
    // Any nonzero number means true; text that is not a number, such as "yes", gives the default.
    return number ? *number != 0 : defaultValue;
}

int32_t TResourceLoader::ReadInteger(std::string_view key, int32_t defaultValue) const {
    const std::string* value = Find(key);
    if (!value) return defaultValue;
    return TryStrToInt(*value).value_or(defaultValue);
}

double TResourceLoader::ReadFloat(std::string_view key, double defaultValue) const {
    const std::string* value = Find(key);
    if (!value) return defaultValue;
    return TryStrToFloat(*value).value_or(defaultValue);
}

std::string TResourceLoader::ReadString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = Find(key);
    if (!value) return std::string(defaultValue);
    // A key present with an empty value yields " ", which keeps it apart from an absent key.
    // ReadColor then sees non-empty text, finds no parts, and returns white instead of the
    // default.
    return value->empty() ? " " : *value;
}

TColor TResourceLoader::ReadColor(std::string_view key, const TColor& defaultValue) const {
    std::string text = ReadString(key, "");
    if (text.empty()) return defaultValue;
    TColor color{1, 1, 1, 1};
    float* components[] = {&color.r, &color.g, &color.b, &color.a};
    std::vector<std::string> parts = SplitComponents(text, ", ");
    // Components left out keep 1: "0.5,0.5" gives (0.5, 0.5, 1, 1). Either commas or spaces
    // separate them.
    for (size_t i = 0; i < parts.size() && i < 4; ++i) *components[i] = float(StrToFloat(parts[i]));
    return color;
}

TPackedColor TResourceLoader::ReadPackedColor(std::string_view key, TPackedColor defaultValue) const {
    std::string text = ReadString(key, "");
    return text.empty() ? defaultValue : StrToPackedColor(text);
}

TPackedColor TResourceLoader::StrToPackedColor(std::string_view text) {
    uint32_t bytes[4] = {255, 255, 255, 255};
    std::vector<std::string> parts = SplitComponents(text, ", ");
    // Each value is cut to its low byte, so "300" gives 44; missing values stay 255. The first
    // value goes in the lowest byte: "255,0,0" gives 0xFF0000FF.
    for (size_t i = 0; i < parts.size() && i < 4; ++i) bytes[i] = uint32_t(StrToInt(parts[i])) & 0xFF;
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
}

TVector TResourceLoader::ReadVector(std::string_view key, const TVector& defaultValue) const {
    std::string text = ReadString(key, "");
    if (text.empty()) return defaultValue;
    TVector vector{0, 0, 0};
    float* components[] = {&vector.x, &vector.y, &vector.z};
    // Only commas separate the values here, and missing ones stay 0.
    std::vector<std::string> parts = SplitComponents(text, ",");
    for (size_t i = 0; i < parts.size() && i < 3; ++i) *components[i] = float(StrToFloat(parts[i]));
    return vector;
}

TMainObject* TResourceLoader::ReadReference(std::string_view key, TMainObject* current) const {
    std::string path = ReadString(key, "");
    if (path.empty()) return current;
    // A path that finds nothing returns null, not the current value.
    TMainObject* target = FindObject(Scene, path);
    if (target && loadingObject_) {
        if (target->PassDepth() >= kMaxPassDepth)
            throw Error("TResourceLoader.ReadReference error: References nested too deeply at " + Section);
        // A reference makes the loading object one level deeper than its target. Each link of a
        // chain adds one, and a target already at kMaxPassDepth stops the load with an Error.
        loadingObject_->RaisePassDepth(target->PassDepth() + 1);
    }
    return target;
}

std::string TResourceLoader::ReadFileName(std::string_view key, std::string_view basePath,
                                          std::string_view defaultValue) const {
    std::string name = Trim(ReadString(key, defaultValue));
    // Trimming turns ReadString's " " for an empty value back into "", so an empty key gives no
    // file name.
    return name.empty() ? std::string() : CombinePath(basePath, name);
}

// --- writing ---

void TResourceLoader::Write(std::string_view key, std::string_view value) {
    // With no content open, writes are dropped silently.
    if (!file_) return;
    file_->Write(Section, key, value);
}

void TResourceLoader::WriteBool(std::string_view key, bool value) { Write(key, value ? "1" : "0"); }

void TResourceLoader::WriteInteger(std::string_view key, int32_t value) { Write(key, IntToStr(value)); }

void TResourceLoader::WriteFloat(std::string_view key, double value) { Write(key, FormatFloat(value)); }

void TResourceLoader::WriteString(std::string_view key, std::string_view value) {
    // Empty strings are never written, so they read back as absent keys.
    if (!value.empty()) Write(key, value);
}

void TResourceLoader::WriteColor(std::string_view key, const TColor& value) {
    Write(key, FormatFloat(value.r) + "," + FormatFloat(value.g) + "," + FormatFloat(value.b) + "," +
                   FormatFloat(value.a));
}

void TResourceLoader::WritePackedColor(std::string_view key, TPackedColor value) {
    Write(key, PackedColorToStr(value));
}

std::string TResourceLoader::PackedColorToStr(TPackedColor value) {
    // This is the inverse of StrToPackedColor: the lowest byte is written first.
    return IntToStr(value & 0xFF) + "," + IntToStr(value >> 8 & 0xFF) + "," + IntToStr(value >> 16 & 0xFF) + "," +
           IntToStr(value >> 24 & 0xFF);
}

void TResourceLoader::WriteVector(std::string_view key, const TVector& value) {
    Write(key, FormatFloat(value.x) + "," + FormatFloat(value.y) + "," + FormatFloat(value.z));
}

void TResourceLoader::WriteReference(std::string_view key, const TMainObject* object) {
    WriteString(key, RefferenceToStr(object));
}

void TResourceLoader::WriteFileName(std::string_view key, std::string_view basePath, std::string_view fileName) {
    std::string_view folder = FolderPart(fileName);
    // The folder part is dropped only when it equals basePath exactly: with base ".\", the name
    // ".\a.jpg" is written as "a.jpg". CombinePath puts the folder back when the name is read.
    if (folder == basePath) WriteString(key, fileName.substr(folder.size()));
    else WriteString(key, fileName);
}

void TResourceLoader::WriteObjectHeader(const TMainObject& object) {
    WriteString("Type", object.ClassName());
    WriteString("Name", object.Name);
    // The key is omitted for the empty set, which CreateObject reads back as 0.
    if (object.ProcessOptions != 0)
        WriteString("ProcessOptions", SetToString(object.ProcessOptions, kProcessOptionNames));
}

// --- objects and references ---

std::unique_ptr<TMainObject> TResourceLoader::CreateObject() {
    // ReadRaw is used so that "Type=" reads as empty and is rejected, where ReadString would give
    // " ".
    std::string type = ReadRaw("Type", "");
    std::string name = ReadRaw("Name", "");
    if (type.empty()) throw Error("TResourceLoader.CreateObject error: Unknown Object Type! for " + Section);
    if (name.empty()) throw Error("TResourceLoader.CreateObject error: Empty Object Name! for " + Section);
    std::unique_ptr<TMainObject> object = CreateSceneObject(type, name);
    if (!object)
        throw Error("TResourceLoader.CreateObject error: Object not created! for " + Section + " Type: " + type +
                    " Name: " + name);
    // An absent key is the empty set, whatever the constructor chose.
    object->ProcessOptions = TProcessOptions(ParseSet(ReadString("ProcessOptions", ""), kProcessOptionNames));
    return object;
}

std::string TResourceLoader::RefferenceToStr(const TMainObject* object) const {
    if (!object) return "";
    std::string path = object->Name;
    // The path is built by prefixing the owners' names until the scene is reached; a chain that
    // ends before reaching the scene raises an Error.
    for (const TMainObject* owner = object->Owner(); owner != Scene; owner = owner->Owner()) {
        if (!owner) throw Error("RefferenceToStr error: Owner is nil!");
        path = owner->Name + "/" + path;
    }
    return path;
}

TMainObject* TResourceLoader::FindObject(TMainObject* root, std::string_view path) {
    if (path.empty() || !root) return nullptr;
    TMainObject* current = root;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Every component but the last must name a container; a path that passes through a plain
        // object raises an Error instead of giving null.
        auto* container = dynamic_cast<TResource*>(current);
        if (!container)
            throw Error("TResourceLoader.FindObject error: Invalid type conversion: " + current->Name +
                        " holds no objects (in " + std::string(path) + ")");
        current = container->FindItem(path.substr(start, end - start));
        if (!current) return nullptr;
        start = end + 1;
    }
    return current;
}

// --- sets and numbers ---

uint32_t TResourceLoader::ParseSet(std::string_view text, TSetNames names) {
    uint32_t value = 0;
    // Names are matched as case-sensitive substrings: "[Render,Events]" sets poRender and
    // poEvents.
    for (auto [name, bit] : names)
        if (text.find(name) != std::string_view::npos) value |= bit;
    return value;
}

std::string TResourceLoader::SetToString(uint32_t value, TSetNames names) {
    // For example, poRender|poSelect gives "[Render,Select]".
    std::string text = "[";
    for (auto [name, bit] : names) {
        if (!(value & bit)) continue;
        if (text.size() > 1) text += ",";
        text += name;
    }
    return text + "]";
}

std::string TResourceLoader::FormatFloat(double value) {
    char buffer[64];
    // Values get seven significant digits and the locale is never consulted, so 0.1 gives "0.1"; a
    // conversion error gives "0".
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    if (error != std::errc()) return "0";
    std::string text(buffer, end);
    // "1e+37" -> "1E37", "1e-05" -> "1E-5": the exponent as scene files write it.
    size_t e = text.find('e');
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e), exponent = text.substr(e + 1);
    bool negative = !exponent.empty() && exponent[0] == '-';
    // Signs and leading zeros are skipped, so "e+37" becomes "37"; an exponent made only of zeros
    // becomes "0".
    size_t digits = exponent.find_first_not_of("+-0");
    return mantissa + "E" + (negative ? "-" : "") + (digits == std::string::npos ? "0" : exponent.substr(digits));
}

}  // namespace calidor
