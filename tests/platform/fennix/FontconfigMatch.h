#pragma once

// The reference for replaced fonts: what fontconfig's own match gives for a family name.

#include <QString>

#include <fontconfig/fontconfig.h>

struct FontconfigMatch
{
    QString family;   // empty when fontconfig matches nothing
    QString file;
};

inline FontconfigMatch MatchOfFontconfig(const char* family)
{
    FontconfigMatch out;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!match)
        return out;
    FcChar8* name = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch
        && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        out.family = QString::fromUtf8(reinterpret_cast<const char*>(name));
        out.file = QString::fromUtf8(reinterpret_cast<const char*>(file));
    }
    FcPatternDestroy(match);
    return out;
}
