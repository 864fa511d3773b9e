#include "platform/fennix/vector/VecLeftOut.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/vector/VecBuilder.h"

namespace {

struct OmissionText
{
    const char* key;
    const char* english;
    const char* placedKey;
    const char* placedEnglish;   // %1 the placed document's name
};

const OmissionText OMISSIONS[OMIT_COUNT] = {
    {"VEC_AI_TEXT", "Texts were left out: convert them to outlines.", "VEC_AI_PLACEDTEXT",
     "Texts of the placed document \"%1\" were left out."},
    {"VEC_AI_PICTURE", "Pictures (raster images) were left out.", "VEC_AI_PLACEDPICTURE",
     "Pictures of the placed document \"%1\" were left out."},
    {"VEC_AI_SHADING", "Smooth shadings were left out.", "VEC_AI_PLACEDSHADING",
     "Smooth shadings of the placed document \"%1\" were left out."},
    {"VEC_AI_PROCEDURE", "What the file draws by procedures of its own in loops or conditions, or past what the reader "
     "follows, was left out.", "VEC_AI_PLACEDPROCEDURE",
     "What the placed document \"%1\" draws by procedures of its own in loops or conditions, or past what the reader "
     "follows, was left out."},
    {"VEC_AI_LINKED", "A placed document that is not in the file was left out.", "VEC_AI_PLACEDLINKED",
     "The placed document \"%1\" is not in the file (only linked) and was left out."},
    {"VEC_AI_CLIP", "Clipping masks were not applied.", "VEC_AI_PLACEDCLIP",
     "Clipping of the placed document \"%1\" was not applied."},
    {"VEC_AI_COLOURSPACE", "Colours of colour spaces other than grey, RGB and CMYK (spot colours, patterns) were "
     "painted black.", "VEC_AI_PLACEDCOLOURSPACE",
     "Colours of the placed document \"%1\" in colour spaces other than grey, RGB and CMYK (spot colours, patterns) "
     "were painted black."},
    {"VEC_AI_STATE", "A matrix or graphics state the reader could not follow was left as it was.",
     "VEC_AI_PLACEDSTATE",
     "A matrix or graphics state of the placed document \"%1\" that the reader could not follow was left as it was."},
    {"VEC_AI_PLACEMENT", "The end of a placed document could not be followed: the art after it was drawn without its "
     "matrix.", "VEC_AI_PLACEDPLACEMENT",
     "The end of the placed document \"%1\" could not be followed: the art after it was drawn without its matrix."},
    {"VEC_AI_ARC", "Arcs of angles that cannot be drawn were left out.", "VEC_AI_PLACEDARC",
     "Arcs of the placed document \"%1\" of angles that cannot be drawn were left out."},
    {"VEC_AI_TRANSFER", "Transfer functions (settransfer) were not applied to the colours.", "VEC_AI_PLACEDTRANSFER",
     "Transfer functions (settransfer) of the placed document \"%1\" were not applied to its colours."},
    {"VEC_AI_MASK", "Soft masks (opacity masks) were not applied.", "VEC_AI_PLACEDMASK",
     "Soft masks of the placed document \"%1\" were not applied."},
    {"VEC_AI_PAGES", "Only the first page (artboard) was read.", "VEC_AI_PLACEDPAGES",
     "Only the first page of the placed document \"%1\" was read."},
    {"VEC_AI_DEFINED", "The file defines more than 4096 words, the most that is read: what the words past them draw was "
     "left out.", "VEC_AI_PLACEDDEFINED",
     "The placed document \"%1\" defines more words than the 4096 that are read: what the words past them draw was "
     "left out."},
    {"VEC_AI_OWNREAD", "The PostScript interpreter (Ghostscript) could not run the file: it was read word by word, and "
     "what its own procedures draw may be left out.", "VEC_AI_PLACEDOWNREAD",
     "The PostScript interpreter (Ghostscript) could not run the placed document \"%1\": it was read word by word, and "
     "what its own procedures draw may be left out."},
    {"VEC_AI_STOPPED", "", "VEC_AI_PLACEDSTOPPED", ""},
    {"VEC_AI_OUTSIDE", "Art outside the page (its crop box) was left out.", "VEC_AI_PLACEDOUTSIDE",
     "Art of the placed document \"%1\" outside its page was left out."},
    {"VEC_AI_REPAIRED", "The file was damaged and has been repaired: check that the art is whole.", "VEC_AI_PLACEDREPAIRED",
     "The placed document \"%1\" was damaged and has been repaired: check that its art is whole."},
    {"VEC_AI_PRIVATE", "The file keeps its art only in the private data of the program that saved it, which is not "
     "read: what was imported is the text its page shows. Save the file again with PDF content.",
     "VEC_AI_PLACEDPRIVATE",
     "The placed document \"%1\" keeps its art only in the private data of the program that saved it, which is not "
     "read: what was imported is the text its page shows."},
    {"VEC_AI_RUNS", "Only the first 8 placed documents were run by the PostScript interpreter: the others were read "
     "word by word, and what their own procedures draw may be left out.", "VEC_AI_PLACEDRUNS",
     "The placed document \"%1\" came after the first 8 that the PostScript interpreter runs: it was read word by "
     "word, and what its own procedures draw may be left out."},
    {"VEC_AI_STOP", "Gradient stops that could not be read were left out.", "VEC_AI_PLACEDSTOP",
     "Gradient stops of the placed document \"%1\" that could not be read were left out."},
};

} // namespace

bool CVecLeftOut::First(VecOmission what, QString& doc)
{
    if (m_told.size() >= MAX_NAMED)
        doc.clear();
    return m_told.insert({int(what), doc}).second;
}

void CVecLeftOut::Tell(VecOmission what, const QString& name)
{
    QString doc = name;
    if (!First(what, doc))
        return;
    const OmissionText& t = OMISSIONS[what];
    m_b.AddNote(doc.isEmpty() ? gf_Str(t.key, t.english) : gf_Str(t.placedKey, t.placedEnglish).arg(doc));
}

void CVecLeftOut::TellAll(unsigned bits, const QString& doc)
{
    for (int what = 0; what < OMIT_COUNT; ++what)
        if (bits & VecOmitBit(VecOmission(what)))
            Tell(VecOmission(what), doc);
}

void CVecLeftOut::Stopped(const QString& word, const QString& error, const QString& name)
{
    QString doc = name;
    if (!First(OMIT_STOPPED, doc))
        return;
    const OmissionText& t = OMISSIONS[OMIT_STOPPED];
    m_b.AddNote(doc.isEmpty()
                    ? gf_Str(t.key, "PostScript of the file stopped at the word \"%1\" (%2): what it draws after it was "
                             "left out.").arg(word, error)
                    : gf_Str(t.placedKey, "The placed document \"%1\" stopped at the word \"%2\" (%3): what it draws "
                             "after it was left out.").arg(doc, word, error));
}
