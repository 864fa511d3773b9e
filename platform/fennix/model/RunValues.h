#pragma once

// The values marking runs used since the document was last saved, opened or made new: for each
// variable text, the first and the last value a run marked with it. The document on disk still
// holds the values from before, so the save question names these when the operator may give
// the changes up. Texts are told apart by the entity a run marked (never looked at through the
// key); one text keeps its record over any number of runs. A value taken back by a run (a part
// the board never marked) is not used.

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

class CEntity;

class CRunValues
{
public:
    // A run marked value with text and stepped it on.
    void Used(const CEntity* text, const QString& value);
    // A run took text's last used value back.
    void TakenBack(const CEntity* text);
    // Saved, opened or made new: nothing used since.
    void Clear() { m_texts.clear(); }
    bool IsEmpty() const { return m_texts.empty(); }
    // One line per text in the order first used: "first to last", or the value alone.
    QStringList Ranges() const;
    // The lines the save question adds: the values used and that the saved document marks
    // them again; empty when no run used a value.
    QString DescribeForSave() const;

private:
    // Values taken back are those of the parts last written; a run writes no more ahead.
    static constexpr size_t KEEP_LAST = 4096;
    struct Text
    {
        const CEntity* key = nullptr;
        QString first;
        std::deque<QString> last;   // the values used last, newest at the back
        long long count = 0;        // values used and not taken back
    };
    std::vector<Text> m_texts;
};
