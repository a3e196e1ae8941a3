// TResourceLoader: the one reader and writer of scene files. Every scene class
// reads and writes its own keys through it, in the section it addresses; it
// also creates objects by class name and turns object paths into objects and
// back.
#pragma once

#include "gl/VectorMath.h"
#include "scene/IniFile.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calidor {

class TMainObject;
class TMainScene;

// The members of a set written in scene files, with their bits.
using TSetNames = std::initializer_list<std::pair<std::string_view, uint32_t>>;

// name itself when it has a folder or drive part ('\', '/' or ':'), else
// basePath followed by name.
std::string CombinePath(std::string_view basePath, std::string_view name);
// The part of a file name after its folder or drive part.
std::string_view FileNamePart(std::string_view name);
// The lines of a file list that a scene names: from disk or through the
// scene-file reader as ReadSceneFile (a file the reader lacks is no lines).
std::vector<std::string> ReadFileList(const std::string& fileName, bool fromDisk);
// The user setting that keeps the chosen entry of a file list: the list's
// name without folder and extension, then "Index".
std::string FileListSetting(std::string_view fileListName);

class TResourceLoader {
public:
    TResourceLoader() = default;
    // Closes, writing the content of a loader opened for writing, unless the
    // loader dies while an exception is on its way (a failed save keeps the
    // old file whole).
    ~TResourceLoader();
    TResourceLoader(const TResourceLoader&) = delete;
    TResourceLoader& operator=(const TResourceLoader&) = delete;

    // Parses FileName, through the scene-file reader when FromReader is set,
    // else from disk. A file that cannot be opened gives an empty content;
    // with FromReader false and no FileName nothing is opened.
    void OpenForRead();
    // An empty content that Close writes to FileName.
    void OpenForWrite();
    // Flushes a loader opened for writing, then discards the content.
    void Close();
    // Writes the content to FileName on disk (through a temporary file, so
    // that a failed write leaves the old file as it was).
    void Flush();

    // The reads address Section; absent keys give the default.
    bool ReadBool(std::string_view key, bool defaultValue) const;
    int32_t ReadInteger(std::string_view key, int32_t defaultValue) const;
    double ReadFloat(std::string_view key, double defaultValue) const;
    // A key present with an empty value reads as one blank.
    std::string ReadString(std::string_view key, std::string_view defaultValue) const;
    // Components that are no numbers raise ConvertError.
    TColor ReadColor(std::string_view key, const TColor& defaultValue) const;
    TPackedColor ReadPackedColor(std::string_view key, TPackedColor defaultValue) const;
    TVector ReadVector(std::string_view key, const TVector& defaultValue) const;
    // The object at the path written under key (possibly none), or current
    // when the key is absent. While an object's keys are loaded, a reference
    // deepens the passes of a frame that start at it: a chain of references
    // deeper than kMaxPassDepth raises
    // "TResourceLoader.ReadReference error: References nested too deeply at <section>".
    TMainObject* ReadReference(std::string_view key, TMainObject* current) const;
    std::string ReadFileName(std::string_view key, std::string_view basePath, std::string_view defaultValue) const;
    // The value exactly as written, empty included (no single-blank rule).
    std::string ReadRaw(std::string_view key, std::string_view defaultValue) const;

    void WriteBool(std::string_view key, bool value);
    void WriteInteger(std::string_view key, int32_t value);
    void WriteFloat(std::string_view key, double value);
    // Writes nothing for an empty value.
    void WriteString(std::string_view key, std::string_view value);
    void WriteColor(std::string_view key, const TColor& value);
    void WritePackedColor(std::string_view key, TPackedColor value);
    void WriteVector(std::string_view key, const TVector& value);
    void WriteReference(std::string_view key, const TMainObject* object);
    void WriteFileName(std::string_view key, std::string_view basePath, std::string_view fileName);
    // "Type", "Name", and "ProcessOptions" when not empty.
    void WriteObjectHeader(const TMainObject& object);

    // The object the current section describes, by its "Type" and "Name".
    std::unique_ptr<TMainObject> CreateObject();
    // The path of names from Scene to object ("Textures/FLAMEA.jpg").
    std::string RefferenceToStr(const TMainObject* object) const;
    // Walks a path of names from root; null when a name finds nothing.
    static TMainObject* FindObject(TMainObject* root, std::string_view path);

    // Sets by substring search of their member names (case-sensitive), and
    // their written form "[A,B]".
    static uint32_t ParseSet(std::string_view text, TSetNames names);
    static std::string SetToString(uint32_t value, TSetNames names);
    // A packed colour's text: up to four integers (low 8 bits kept, missing
    // ones 255; no integer raises ConvertError), and "r,g,b,a".
    static TPackedColor StrToPackedColor(std::string_view text);
    static std::string PackedColorToStr(TPackedColor value);
    // The general format with 7 significant digits ("0.5", "1E37").
    static std::string FormatFloat(double value);

    bool Opened() const { return file_ != nullptr; }
    bool Dirty() const { return dirty_; }
    const TIniContent* File() const { return file_.get(); }

    std::string Section;
    std::string FileName;
    bool FromReader = false;
    TMainScene* Scene = nullptr;

    // Real scenes nest their passes a few levels deep; a frame goes down this
    // many levels long before its stack runs short.
    static constexpr int kMaxPassDepth = 256;

private:
    friend class TResource;
    friend class LoadingKeysOf;
    const std::string* Find(std::string_view key) const;
    void Write(std::string_view key, std::string_view value);

    std::unique_ptr<TIniContent> file_;
    bool dirty_ = false;
    // The object whose keys are being read (LoadingKeysOf), or null.
    TMainObject* loadingObject_ = nullptr;
    // The item sections whose items are being loaded, outermost first: a
    // section met again inside itself would load forever.
    std::vector<std::string> activeSections_;
};

// Names the object whose keys a loader reads, for the scope of the reading.
class LoadingKeysOf {
public:
    LoadingKeysOf(TResourceLoader& loader, TMainObject& object) : loader_(loader) { loader_.loadingObject_ = &object; }
    ~LoadingKeysOf() { loader_.loadingObject_ = nullptr; }
    LoadingKeysOf(const LoadingKeysOf&) = delete;
    LoadingKeysOf& operator=(const LoadingKeysOf&) = delete;

private:
    TResourceLoader& loader_;
};

}  // namespace calidor
