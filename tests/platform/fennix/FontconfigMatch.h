#pragma once

// The reference for replaced fonts: what fontconfig's own match gives for a family name, and a
// fontconfig of known fonts to ask it in.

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

// For its life, fontconfig's current configuration knows only the faces of fonts-dejavu-core and
// replaces Times and serif by DejaVu Serif, Courier by DejaVu Sans Mono and Helvetica by DejaVu
// Sans, whatever the machine has installed; a font manager created meanwhile lists just those. The
// machine's configuration is current again afterwards.
class PinnedFontconfig
{
public:
    PinnedFontconfig()
    {
        FcInit();
        m_pOld = FcConfigReference(nullptr);
        FcConfig* cfg = FcConfigCreate();
        static const char rules[] =
            "<?xml version='1.0'?><!DOCTYPE fontconfig SYSTEM 'urn:fontconfig:fonts.dtd'><fontconfig>"
            "<alias binding='same'><family>Times</family><prefer><family>DejaVu Serif</family></prefer></alias>"
            "<alias binding='same'><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>"
            "<alias binding='same'><family>Courier</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>"
            "<alias binding='same'><family>Helvetica</family><prefer><family>DejaVu Sans</family></prefer></alias>"
            "</fontconfig>";
        bool ok = FcConfigParseAndLoadFromMemory(cfg, reinterpret_cast<const FcChar8*>(rules), FcTrue);
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                 "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"}) {
            const QByteArray path = QByteArray("/usr/share/fonts/truetype/dejavu/") + file;
            ok = FcConfigAppFontAddFile(cfg, reinterpret_cast<const FcChar8*>(path.constData())) && ok;
        }
        m_bPinned = ok && FcConfigSetCurrent(cfg);
        FcConfigDestroy(cfg);
    }
    ~PinnedFontconfig()
    {
        if (m_pOld) {
            FcConfigSetCurrent(m_pOld);
            FcConfigDestroy(m_pOld);
        }
    }
    PinnedFontconfig(const PinnedFontconfig&) = delete;
    PinnedFontconfig& operator=(const PinnedFontconfig&) = delete;

    // False when a face or the rules could not be loaded (the machine's configuration stays).
    bool IsPinned() const { return m_bPinned; }

private:
    FcConfig* m_pOld = nullptr;
    bool m_bPinned = false;
};
