// The 3DM reader (see File3DM.h). Sections:
//   Header, MaterialCount, MaterialStandard, MaterialMultiSubObject  - the file
//   Object, Transform, Vertices, VertexFaces, Material, FaceMatID, Normals,
//   TextureCoords, TextureCoordFaces, Colors, ColorFaces, Animation, AnimMesh
//                                                         - the current object
// A section reads its count of lines; lines it leaves unread are skipped up
// to the next header line, and a count larger than the lines present reads on
// into the following sections. Memory only ever grows with lines read.
#include "assets/File3DM.h"

#include "assets/ResourceFile.h"
#include "core/Convert.h"
#include "core/Error.h"

#include <algorithm>
#include <cstring>

namespace calidor {

// --- model ---

void T3DMVertexFrameList::SetCount(int32_t n) { frames_.resize(size_t(std::max(n, 0))); }

namespace {

// The index is 64-bit, so a caller's number - 1 cannot overflow. The thrown message carries that
// index, not the caller's number.
template <typename T>
const T& ByIndex(const std::vector<T>& list, int64_t index, const char* what) {
    if (index < 0 || index >= int64_t(list.size()))
        throw Error(std::string("T3DMObject error: ") + what + " " + IntToStr(index) + " out of bounds");
    return list[size_t(index)];
}

}  // namespace

// Vertex and texture coordinate numbers are 1-based: number 1 is element 0, and number 0 throws
// with index -1.
const TVector& T3DMObject::Vertex(int32_t number) const { return ByIndex(Vertices, int64_t(number) - 1, "Vertex"); }

const TTexCoord& T3DMObject::TextureCoord(int32_t number) const {
    return ByIndex(TextureCoords, int64_t(number) - 1, "Texture coordinate");
}

// Faces and material IDs, unlike vertices, are indexed from 0.
const T3DMFace& T3DMObject::Face(int32_t index) const { return ByIndex(VertexFaces, index, "Face"); }

int32_t T3DMObject::MaterialID(int32_t face) const { return ByIndex(MaterialIDs, face, "Material ID"); }

// A material still held by a list removes itself from both the name index and the owning vector.
// This keeps the list from holding a dangling pointer.
T3DMMaterial::~T3DMMaterial() {
    if (owner_) owner_->Detach(this);
}

// byName_ is sorted by name, so the entry is taken out under the old name and filed again under
// the new one. Renaming in place would break the binary searches.
void T3DMMaterial::SetName(std::string name) {
    if (owner_) owner_->Unfile(this);
    name_ = std::move(name);
    if (owner_) owner_->File(this);
}

// Clear detaches every material before the vector goes. This stops a material's destructor from
// calling back into a list being torn down.
T3DMMaterialList::~T3DMMaterialList() { Clear(); }

namespace {
// These two comparators give lower_bound and upper_bound the same CompareText order that byName_
// is kept in.
bool NameBefore(const T3DMMaterial* material, std::string_view name) { return CompareText(material->Name(), name) < 0; }
bool NameAfter(std::string_view name, const T3DMMaterial* material) { return CompareText(name, material->Name()) < 0; }
}  // namespace

// owner_ is set before filing, so a later SetName or destruction of the returned material keeps
// the index right. The list owns the material; the returned pointer does not.
T3DMMaterial* T3DMMaterialList::Add(std::unique_ptr<T3DMMaterial> material) {
    if (!material) throw Error("T3DMMaterialList error: Add a NIL Material");
    material->owner_ = this;
    items_.push_back(std::move(material));
    File(items_.back().get());
    return items_.back().get();
}

// byName_ holds non-owning pointers into items_, kept sorted by name.
void T3DMMaterialList::File(T3DMMaterial* material) {
    // After the others of the same name, so that the first added is found.
    byName_.insert(std::upper_bound(byName_.begin(), byName_.end(), material->Name(), NameAfter), material);
}

// The entry is removed by pointer rather than by name, so it is found whatever the name now
// compares as.
void T3DMMaterialList::Unfile(const T3DMMaterial* material) {
    byName_.erase(std::remove(byName_.begin(), byName_.end(), material), byName_.end());
}

// This is reached from ~T3DMMaterial. When the pointer is not in items_, only the name index is
// cleaned.
void T3DMMaterialList::Detach(T3DMMaterial* material) {
    Unfile(material);
    auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item.get() == material; });
    if (found == items_.end()) return;
    found->release();  // it is being destroyed already
    items_.erase(found);
}

// lower_bound lands on the first entry not before name. Because File puts equal names after the
// others, that entry is the earliest added; SameText confirms it matches.
T3DMMaterial* T3DMMaterialList::FindByName(std::string_view name) const {
    auto at = std::lower_bound(byName_.begin(), byName_.end(), name, NameBefore);
    return at != byName_.end() && SameText((*at)->Name(), name) ? *at : nullptr;
}

void T3DMMaterialList::Clear() {
    byName_.clear();
    // owner_ is cleared first, so the destructors run by clear() do not call Detach on the vector
    // being cleared.
    for (auto& item : items_) item->owner_ = nullptr;
    items_.clear();
}

// Both loads start here, so a load that throws partway leaves whatever it had read up to that
// point.
void T3DMFile::Clear() {
    objects_.clear();
    Materials.Clear();
    Version = 0;
}

// --- parsing ---

namespace {

// The header line being read (T3DMChunk) and a key line (T3DMParam).
struct T3DMChunk {
    std::string_view name;
    // This is the number after the header name, read by StrToInt from the rest of the line.
    int32_t count = 0;
};
struct T3DMParam {
    std::string_view name, value;
};

struct Line {
    std::string_view text;  // trimmed
    // Empty lines are dropped but still counted, so this matches the line number in the file.
    int number;             // 1-based, in the file
};

// Lines running out inside a section: the load ends quietly with what it read.
struct EndOfLines {};

// Every byte up to and including the space counts as blank, so tabs and carriage returns at either
// end are removed.
std::string_view TrimView(std::string_view text) {
    size_t start = 0, end = text.size();
    while (start < end && static_cast<unsigned char>(text[start]) <= ' ') ++start;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(start, end - start);
}

bool IsHeader(std::string_view line) { return !line.empty() && line[0] == '#'; }

float Float(std::string_view text) { return float(StrToFloat(TrimView(text))); }
int32_t Integer(std::string_view text) { return StrToInt(TrimView(text)); }

// "[a,b,c]": the first number runs from after "[" to the first comma, the
// second to the second comma, the third to the character before the last.
std::array<std::string_view, 3> Bracketed(std::string_view line, bool thirdOptional) {
    // For example, "[1,2,3]" gives first = 2, second = 4 and last = 6, and the parts "1", "2",
    // "3". The brackets themselves are never checked; the first and last characters are simply
    // left out.
    const size_t first = line.size() >= 2 ? line.find(',', 1) : std::string_view::npos;
    const size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
    if (first == std::string_view::npos || (second == std::string_view::npos && !thirdOptional))
        throw ConvertError("'" + std::string(line) + "' is not a bracketed triple");
    const size_t last = line.size() - 1;
    const size_t secondEnd = second == std::string_view::npos ? last : second;
    // These tests stop a substring length from going below zero. "[1," with an optional third part
    // has last == first, and "[1,2," has last == second; both throw instead.
    if (secondEnd < first + 1 || (second != std::string_view::npos && last < second + 1))
        throw ConvertError("'" + std::string(line) + "' is not a bracketed triple");
    std::array<std::string_view, 3> parts{line.substr(1, first - 1), line.substr(first + 1, secondEnd - first - 1),
                                          std::string_view()};
    // For "[0.5,0.25]" no second comma exists, so the second part runs to the last character and
    // the third stays empty.
    if (second != std::string_view::npos) parts[2] = line.substr(second + 1, last - second - 1);
    return parts;
}

TVector Vector(std::string_view line) {
    auto parts = Bracketed(line, false);
    return {Float(parts[0]), Float(parts[1]), Float(parts[2])};
}

T3DMFace Triple(std::string_view line) {
    auto parts = Bracketed(line, false);
    return {Integer(parts[0]), Integer(parts[1]), Integer(parts[2])};
}

// Two or three numbers; a third is read past.
TTexCoord TexCoord(std::string_view line) {
    auto parts = Bracketed(line, true);
    return {Float(parts[0]), Float(parts[1])};
}

// "(color r g b)" on the 0-255 scale.
T3DMColor Color(std::string_view text) {
    // For "(color 255 128 0)", rest is " 255 128 0". Each pass trims it and takes the text up to
    // the next blank. Numbers after the third are ignored, and fewer than three throw.
    constexpr std::string_view prefix = "(color";
    if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix || text.back() != ')')
        throw ConvertError("'" + std::string(text) + "' is not a colour");
    std::string_view rest = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    float values[3] = {};
    for (float& value : values) {
        rest = TrimView(rest);
        size_t blank = rest.find(' ');
        if (rest.empty()) throw ConvertError("'" + std::string(text) + "' is not a colour");
        value = Float(rest.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
    }
    return {values[0], values[1], values[2]};
}

// Twelve numbers, each starting after "[" or "," and ending at the next ","
// or "]"; values the text does not reach keep what they held.
void MatrixText(std::string_view text, std::array<float, 12>& matrix) {
    // A comma both ends one value and starts the next, since the search restarts at it. A "]"
    // skips to the next "[". So "[1,0,0] [0,1,0]" fills six values in order.
    size_t at = 0;
    for (float& value : matrix) {
        size_t start = text.find_first_of("[,", at);
        if (start == std::string_view::npos) return;
        size_t end = text.find_first_of(",]", start + 1);
        if (end == std::string_view::npos) return;
        value = Float(text.substr(start + 1, end - start - 1));
        at = end;
    }
}

// Booleans of Faceted and TwoSided: a first letter "T" or "t".
bool LetterT(std::string_view value) { return !value.empty() && (value[0] == 'T' || value[0] == 't'); }

// The value "undefined", as SameText compares it, becomes the empty name, meaning no map.
std::string MapName(std::string_view value) { return SameText(value, "undefined") ? std::string() : std::string(value); }

// The keys of a standard material; others are ignored.
struct StandardKey {
    std::string_view name;
    void (*read)(T3DMMaterialStandard&, std::string_view);
};
// Each line is checked against every key. A key that appears twice keeps its last value, and an
// unknown key changes nothing.
constexpr StandardKey kStandardKeys[] = {
    {"Name", [](T3DMMaterialStandard& m, std::string_view v) { m.SetName(std::string(v)); }},
    // "1 Blinn": the number of the shader, then its name.
    {"ShaderType", [](T3DMMaterialStandard& m, std::string_view v) { m.ShaderType = Integer(v.substr(0, v.find(' '))); }},
    {"Faceted", [](T3DMMaterialStandard& m, std::string_view v) { m.Faceted = LetterT(v); }},
    {"WireSize", [](T3DMMaterialStandard& m, std::string_view v) { m.WireSize = Integer(v); }},
    {"TwoSided", [](T3DMMaterialStandard& m, std::string_view v) { m.TwoSided = LetterT(v); }},
    {"OpacityType", [](T3DMMaterialStandard& m, std::string_view v) { m.OpacityType = Integer(v); }},
    {"Opacity", [](T3DMMaterialStandard& m, std::string_view v) { m.Opacity = Float(v); }},
    {"selfIllumColor", [](T3DMMaterialStandard& m, std::string_view v) { m.SelfIllumColor = Color(v); }},
    {"Ambient", [](T3DMMaterialStandard& m, std::string_view v) { m.Ambient = Color(v); }},
    {"Diffuse", [](T3DMMaterialStandard& m, std::string_view v) { m.Diffuse = Color(v); }},
    {"Specular", [](T3DMMaterialStandard& m, std::string_view v) { m.Specular = Color(v); }},
    {"SpecularLevel", [](T3DMMaterialStandard& m, std::string_view v) { m.SpecularLevel = Float(v); }},
    {"Glossiness", [](T3DMMaterialStandard& m, std::string_view v) { m.Glossiness = Float(v); }},
    {"DiffuseMap", [](T3DMMaterialStandard& m, std::string_view v) { m.DiffuseMap = MapName(v); }},
    {"OpacityMap", [](T3DMMaterialStandard& m, std::string_view v) { m.OpacityMap = MapName(v); }},
    {"BumpMap", [](T3DMMaterialStandard& m, std::string_view v) { m.BumpMap = MapName(v); }},
    {"ReflectionMap", [](T3DMMaterialStandard& m, std::string_view v) { m.ReflectionMap = MapName(v); }},
};

}  // namespace

class T3DMParser {
public:
    // Empty lines are dropped before trimming, so a line of only blanks stays as an empty line. It
    // counts toward a section's count like any other line.
    T3DMParser(T3DMFile& file, std::string_view text) : file_(file) {
        int number = 0;
        ForEachLine(text, [&](std::string_view raw) {
            ++number;
            if (!raw.empty()) lines_.push_back({TrimView(raw), number});
        });
    }

    // A ConvertError gains the number of the line last read. Errors raised directly, such as a
    // section before any Object, pass through without it.
    void Parse() {
        try {
            T3DMChunk chunk;
            while (FindHeader(chunk)) Dispatch(chunk);
        } catch (const EndOfLines&) {
        } catch (const ConvertError& e) {
            throw Error("T3DMFile error: line " + IntToStr(lineNumber_) + ": " + e.what());
        }
    }

private:
    using Reader = void (T3DMParser::*)(const T3DMChunk&);
    struct Section {
        std::string_view name;
        Reader read;
    };
    static const Section kSections[16];

    // lineNumber_ follows every line handed out, so a conversion error names the line being read.
    const Line& NextLine() {
        if (next_ >= lines_.size()) throw EndOfLines{};
        lineNumber_ = lines_[next_].number;
        return lines_[next_++];
    }

    // The next header line, skipping every other line; false at the end.
    bool FindHeader(T3DMChunk& chunk) {
        while (next_ < lines_.size()) {
            const Line& line = NextLine();
            if (!IsHeader(line.text)) continue;
            const size_t blank = line.text.find(' ');
            chunk.name = line.text.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
            chunk.count = StrToInt(blank == std::string_view::npos ? std::string_view() : line.text.substr(blank + 1));
            return true;
        }
        return false;
    }

    // The line is split at its first blank: "Name Box 01" gives the name "Name" and the value "Box
    // 01". Without a blank, the value is empty.
    static T3DMParam Param(std::string_view line) {
        const size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return {line, {}};
        return {line.substr(0, blank), line.substr(blank + 1)};
    }

    // Names are matched exactly with ==, and the first matching table entry reads the section.
    void Dispatch(const T3DMChunk& chunk) {
        for (const Section& section : kSections)
            if (section.name == chunk.name) return (this->*section.read)(chunk);
        Skip(chunk);
    }

    // A count larger than the remaining lines throws EndOfLines here, which ends the load quietly.
    void Skip(const T3DMChunk& chunk) {
        for (int32_t i = 0; i < chunk.count; ++i) NextLine();
    }

    // Every section after the first Object reads into the last object added, so an object's
    // sections must follow its Object header.
    T3DMObject& Current(const T3DMChunk& chunk) {
        if (file_.objects_.empty())
            throw Error("T3DMFile error: line " + IntToStr(lineNumber_) + ": " + std::string(chunk.name) +
                        " before the first Object");
        return *file_.objects_.back();
    }

    // count lines, each read by `read` into the list.
    template <typename T, typename Read>
    static void Lines(T3DMParser& parser, const T3DMChunk& chunk, std::vector<T>& list, Read read) {
        // Each line is appended, so a second section of the same kind adds to the list instead of
        // replacing it.
        for (int32_t i = 0; i < chunk.count; ++i) list.push_back(read(parser.NextLine().text));
    }

    // Reading stops at the Version line. The section's remaining lines are left for FindHeader to
    // skip.
    void Header(const T3DMChunk& chunk) {
        for (int32_t i = 0; i < chunk.count; ++i) {
            T3DMParam param = Param(NextLine().text);
            if (param.name != "Version") continue;
            file_.Version = Integer(param.value);
            return;
        }
    }

    void ReadStandard(T3DMMaterialStandard& material, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            const T3DMParam param = Param(NextLine().text);
            for (const StandardKey& key : kStandardKeys)
                if (key.name == param.name) key.read(material, param.value);
        }
    }

    // The material is added before its keys are read, so a Name key goes through SetName and the
    // name index stays sorted.
    void MaterialStandard(const T3DMChunk& chunk) {
        auto* material = static_cast<T3DMMaterialStandard*>(
            file_.Materials.Add(std::make_unique<T3DMMaterialStandard>()));
        ReadStandard(*material, chunk.count);
    }

    // NumSubs fixes how many sections follow, and each must be a MaterialStandard. Non-header
    // lines between them are skipped, and running out of headers ends the load.
    void MaterialMultiSubObject(const T3DMChunk& chunk) {
        auto* multi = static_cast<T3DMMaterialMultiSubObject*>(
            file_.Materials.Add(std::make_unique<T3DMMaterialMultiSubObject>()));
        int32_t subs = 0;
        for (int32_t i = 0; i < chunk.count; ++i) {
            const T3DMParam param = Param(NextLine().text);
            if (param.name == "Name") multi->SetName(std::string(param.value));
            else if (param.name == "NumSubs") subs = Integer(param.value);
        }
        for (int32_t i = 0; i < subs; ++i) {
            T3DMChunk sub;
            if (!FindHeader(sub)) throw EndOfLines{};
            if (sub.name != "MaterialStandard") throw Error("T3DMFile error: SubMaterial is not Standard");
            auto* material = static_cast<T3DMMaterialStandard*>(
                multi->SubMaterials.Add(std::make_unique<T3DMMaterialStandard>()));
            ReadStandard(*material, sub.count);
        }
    }

    // The new object becomes the current one for every section that follows. Only its Name is
    // taken, ending the section early.
    void Object(const T3DMChunk& chunk) {
        file_.objects_.push_back(std::make_unique<T3DMObject>());
        T3DMObject& object = *file_.objects_.back();
        for (int32_t i = 0; i < chunk.count; ++i) {
            const T3DMParam param = Param(NextLine().text);
            if (param.name != "Name") continue;
            object.Name = param.value;
            return;
        }
    }

    // Only matrix lines without "Scale" are read. Each one overwrites the values it reaches, so
    // the last such line wins where they overlap.
    void Transform(const T3DMChunk& chunk) {
        T3DMObject& object = Current(chunk);
        for (int32_t i = 0; i < chunk.count; ++i) {
            const std::string_view line = NextLine().text;
            if (line.find("(matrix3") == std::string_view::npos || line.find("Scale") != std::string_view::npos)
                continue;
            MatrixText(line, object.Matrix);
            object.HasTransform = true;
        }
    }

    void Vertices(const T3DMChunk& chunk) { Lines(*this, chunk, Current(chunk).Vertices, Vector); }
    void VertexFaces(const T3DMChunk& chunk) { Lines(*this, chunk, Current(chunk).VertexFaces, Triple); }
    void TextureCoordFaces(const T3DMChunk& chunk) { Lines(*this, chunk, Current(chunk).TextureCoordFaces, Triple); }
    void ColorFaces(const T3DMChunk& chunk) { Lines(*this, chunk, Current(chunk).ColorFaces, Triple); }
    void FaceMatID(const T3DMChunk& chunk) { Lines(*this, chunk, Current(chunk).MaterialIDs, Integer); }

    // A list whose flag tells that the section had lines to read.
    template <typename T, typename Read>
    void FlaggedLines(const T3DMChunk& chunk, std::vector<T> T3DMObject::*list, bool T3DMObject::*flag, Read read) {
        T3DMObject& object = Current(chunk);
        Lines(*this, chunk, object.*list, read);
        object.*flag = chunk.count > 0;
    }

    void Normals(const T3DMChunk& chunk) { FlaggedLines(chunk, &T3DMObject::Normals, &T3DMObject::HasNormals, Vector); }
    void TextureCoords(const T3DMChunk& chunk) {
        FlaggedLines(chunk, &T3DMObject::TextureCoords, &T3DMObject::HasTextureCoords, TexCoord);
    }
    void Colors(const T3DMChunk& chunk) { FlaggedLines(chunk, &T3DMObject::Colors, &T3DMObject::HasColors, Color); }

    // Only the first line is examined; any others are skipped later by FindHeader.
    void Material(const T3DMChunk& chunk) {
        T3DMObject& object = Current(chunk);
        if (chunk.count < 1) return;
        const T3DMParam param = Param(NextLine().text);
        if (param.name == "Name") object.MaterialName = param.value;
    }

    // A negative Length leaves no frames, since SetCount clamps at 0. A Length of 1000000 in a
    // 5000-line file gives 5000 frames.
    void Animation(const T3DMChunk& chunk) {
        T3DMObject& object = Current(chunk);
        for (int32_t i = 0; i < chunk.count; ++i) {
            const T3DMParam param = Param(NextLine().text);
            // A frame takes at least its own line: no more frames than lines.
            if (param.name == "Length")
                object.Frames.SetCount(int32_t(std::min<int64_t>(Integer(param.value), int64_t(lines_.size()))));
            else if (param.name == "Loop")
                object.Frames.Loop = LowerCase(param.value) == "true";
        }
    }

    // The frames come from the Animation section's Length: each is a
    // "Frame" key line and one vector line per vertex of the object.
    void AnimMesh(const T3DMChunk& chunk) {
        // The frame count must already come from an Animation section. Each frame reads as many
        // vectors as Vertices holds at this point, so Vertices must come first.
        T3DMObject& object = Current(chunk);
        for (int32_t f = 0; f < object.Frames.Count(); ++f) {
            if (Param(NextLine().text).name != "Frame")
                throw Error("T3DMFile.ReadAnimMesh error: It is not vertex frame animation!");
            std::vector<TVector>& frame = object.Frames.Frame(f);
            // The vectors are appended, so a second AnimMesh section adds to the frames already
            // read.
            for (size_t v = 0; v < object.Vertices.size(); ++v) frame.push_back(Vector(NextLine().text));
        }
    }

    T3DMFile& file_;
    // These are the non-empty lines in file order; next_ is the index of the next one to hand out.
    std::vector<Line> lines_;
    size_t next_ = 0;
    int lineNumber_ = 0;
};

// The table is searched in order; the order of the entries matters only if a name were listed
// twice.
const T3DMParser::Section T3DMParser::kSections[16] = {
    {"Header", &T3DMParser::Header},
    {"MaterialStandard", &T3DMParser::MaterialStandard},
    {"MaterialMultiSubObject", &T3DMParser::MaterialMultiSubObject},
    {"Object", &T3DMParser::Object},
    {"Transform", &T3DMParser::Transform},
    {"Vertices", &T3DMParser::Vertices},
    {"VertexFaces", &T3DMParser::VertexFaces},
    {"Material", &T3DMParser::Material},
    {"FaceMatID", &T3DMParser::FaceMatID},
    {"Normals", &T3DMParser::Normals},
    {"TextureCoords", &T3DMParser::TextureCoords},
    {"TextureCoordFaces", &T3DMParser::TextureCoordFaces},
    {"Colors", &T3DMParser::Colors},
    {"ColorFaces", &T3DMParser::ColorFaces},
    {"Animation", &T3DMParser::Animation},
    {"AnimMesh", &T3DMParser::AnimMesh},
    // MaterialCount, and any other name, is skipped by its count.
};

void T3DMFile::LoadFromText(std::string_view text) {
    Clear();
    T3DMParser(*this, text).Parse();
}

// An Error from ReadSceneFile is rethrown with this prefix. When no bytes come back, the file
// stays as Clear left it.
void T3DMFile::LoadFromFile(const std::string& fileName) {
    Clear();
    std::optional<std::vector<unsigned char>> bytes;
    try {
        bytes = ReadSceneFile(fileName, !UseResourceReader);
    } catch (const Error& e) {
        throw Error(std::string("T3DMFile.LoadFromFile error: ") + e.what());
    }
    if (bytes) LoadFromText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace calidor
