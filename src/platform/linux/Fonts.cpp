// Finding system fonts on Linux (see Fonts.h): fontconfig chooses the face.
#include "platform/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <string>

namespace calidor::platform {

FontMatch MatchFont(std::string_view family, uint32_t style) {
    FontMatch found;
    if (!FcInit()) return found;
    FcPattern* pattern = FcPatternCreate();
    // The name goes in as a value, never parsed as a pattern.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::string(family).c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, style & fsBold ? int(FC_WEIGHT_BOLD) : int(FC_WEIGHT_REGULAR));
    FcPatternAddInteger(pattern, FC_SLANT, style & fsItalic ? int(FC_SLANT_ITALIC) : int(FC_SLANT_ROMAN));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
            found.File = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.Index = index;
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            found.Bold = weight >= FC_WEIGHT_DEMIBOLD;
            found.Italic = slant != FC_SLANT_ROMAN;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace calidor::platform
