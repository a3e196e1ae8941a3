// Finding system fonts on Windows (see Fonts.h). GDI's font mapper chooses
// the face for a request (a family it does not have is mapped to one it has,
// as for any program's text); the system's table of installed fonts names the
// file of that face and style ("Arial Bold (TrueType)" = "arialbd.ttf", a
// bare name living in the fonts folder), which FreeType then draws.
#include "platform/Fonts.h"

#include <algorithm>
#include <vector>

#include "core/Convert.h"
#include "platform/Paths.h"
#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

namespace {

// One scalable face in the table of installed fonts.
struct InstalledFace {
    std::string Family;
    bool Bold = false, Italic = false;
    std::string File;
    int Index = 0;  // inside a collection ("A & B (TrueType)")
};

// The style words that end an entry's face name.
bool TakeStyleWord(std::string& name, std::string_view word) {
    if (name.size() <= word.size() + 1) return false;
    if (!SameText(std::string_view(name).substr(name.size() - word.size()), word)) return false;
    if (name[name.size() - word.size() - 1] != ' ') return false;
    name.resize(name.size() - word.size() - 1);
    return true;
}

std::vector<InstalledFace> InstalledFaces() {
    std::vector<InstalledFace> faces;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return faces;
    const std::string fontsFolder = WindowsFolder() + "Fonts\\";
    std::vector<wchar_t> name(1024), data(1024);
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = DWORD(name.size()), dataBytes = DWORD((data.size() - 1) * sizeof(wchar_t)), type = 0;
        LONG result = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type,
                                    reinterpret_cast<BYTE*>(data.data()), &dataBytes);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || type != REG_SZ) continue;
        std::string entry = Narrow(std::wstring_view(name.data(), nameLength));
        std::string file = Narrow(std::wstring_view(data.data(), dataBytes / sizeof(wchar_t)));
        while (!file.empty() && file.back() == '\0') file.pop_back();
        // Only scalable faces: bitmap fonts have no "(TrueType)" or "(OpenType)".
        size_t paren = entry.rfind(" (");
        if (paren == std::string::npos) continue;
        std::string kind = entry.substr(paren);
        if (!SameText(kind, " (TrueType)") && !SameText(kind, " (OpenType)")) continue;
        if (file.empty()) continue;
        if (file.find_first_of("\\/:") == std::string::npos) file = fontsFolder + file;
        entry.resize(paren);
        int index = 0;
        for (size_t start = 0;; ++index) {
            size_t amp = entry.find(" & ", start);
            InstalledFace face;
            face.Family = entry.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            face.File = file;
            face.Index = index;
            // "Bold Italic", "Bold Oblique", "Italic", "Bold", as the table writes them.
            face.Italic = TakeStyleWord(face.Family, "Italic") || TakeStyleWord(face.Family, "Oblique");
            face.Bold = TakeStyleWord(face.Family, "Bold");
            TakeStyleWord(face.Family, "Regular");
            faces.push_back(std::move(face));
            if (amp == std::string::npos) break;
            start = amp + 3;
        }
    }
    RegCloseKey(key);
    return faces;
}

// The face GDI's font mapper gives for the family: "" when it gives none.
std::string MappedFamily(std::string_view family, uint32_t style) {
    LOGFONTW request{};
    request.lfHeight = -16;
    request.lfWeight = style & fsBold ? FW_BOLD : FW_NORMAL;
    request.lfItalic = (style & fsItalic) != 0;
    request.lfCharSet = DEFAULT_CHARSET;
    request.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    std::wstring name = Widen(family).substr(0, LF_FACESIZE - 1);
    std::copy(name.begin(), name.end(), request.lfFaceName);
    HFONT font = CreateFontIndirectW(&request);
    if (font == nullptr) return {};
    std::string mapped;
    if (HDC dc = GetDC(nullptr)) {
        HGDIOBJ old = SelectObject(dc, font);
        wchar_t face[LF_FACESIZE] = {};
        int length = GetTextFaceW(dc, LF_FACESIZE, face);
        if (length > 0) mapped = Narrow(std::wstring_view(face, wcsnlen(face, LF_FACESIZE)));
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    DeleteObject(font);
    return mapped;
}

// The face of the family nearest to the style: the style itself, then the
// same slant, then any (drawn in the asked style synthetically).
const InstalledFace* BestOfFamily(const std::vector<InstalledFace>& faces, std::string_view family, uint32_t style) {
    const bool bold = (style & fsBold) != 0, italic = (style & fsItalic) != 0;
    const InstalledFace* best = nullptr;
    int bestScore = -1;
    for (const InstalledFace& face : faces) {
        if (!SameText(face.Family, family)) continue;
        if (GetFileAttributesW(Widen(face.File).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        int score = (face.Italic == italic ? 2 : 0) + (face.Bold == bold ? 1 : 0);
        if (score > bestScore) best = &face, bestScore = score;
    }
    return best;
}

}  // namespace

FontMatch MatchFont(std::string_view family, uint32_t style) {
    FontMatch found;
    const std::vector<InstalledFace> faces = InstalledFaces();
    const InstalledFace* face = BestOfFamily(faces, family, style);
    if (face == nullptr) face = BestOfFamily(faces, MappedFamily(family, style), style);
    // The system's own sans-serif faces, for a mapper that chose none with a file.
    for (const char* fallback : {"Arial", "Tahoma", "Liberation Sans", "DejaVu Sans"}) {
        if (face == nullptr) face = BestOfFamily(faces, MappedFamily(fallback, style), style);
    }
    if (face == nullptr) {
        for (const InstalledFace& any : faces)
            if (GetFileAttributesW(Widen(any.File).c_str()) != INVALID_FILE_ATTRIBUTES) {
                face = &any;
                break;
            }
    }
    if (face == nullptr) return found;
    found.File = face->File;
    found.Index = face->Index;
    found.Bold = face->Bold;
    found.Italic = face->Italic;
    return found;
}

}  // namespace calidor::platform
