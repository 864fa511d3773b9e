#pragma once

// The values marking runs used since the document was last saved, opened or made new, for each
// variable text in the order they were used. The document on disk still holds the values from
// before, so the save question names these when the operator may give the changes up.
//
// A text keeps one record over any edit: it is known by its value key (CEntity::GetValueKey),
// which copies keep, so a page, a change of unit or undo that puts a changed copy in its place
// goes on in the same record; a copy standing beside the text it was made from (an array, a
// paste) is a text of its own. The address of an entity is never taken for its identity.
//
// Values are kept as runs: a value that repeats the last, or goes on from it in equal steps of
// its number (SN1, SN2 ...; 1462, 1466 ...), extends the run, so a long run costs nothing and
// every value used can still be named exactly. Values a run took back (parts the board never
// marked) are not used. What the operator reads is bounded: a few runs per text and a few
// texts, with counts of the rest, so the box that shows it fits the screen.

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

class CEntity;

class CRunValues
{
public:
    // A run marked one part with text, using values in marking order (one per copy of its own
    // array); label names the text to the operator (its name, or kind and place).
    void Used(const CEntity* text, const QString& label, const QStringList& values);
    // A run took text's last part of values back.
    void TakenBack(const CEntity* text);
    // Saved, opened or made new: nothing used since.
    void Clear() { m_texts.clear(); }
    bool IsEmpty() const { return m_texts.empty(); }
    // One line per text, in the order first used: the values as used ("1 to 4"; "1462, 1466,
    // 1470, 1474"; a long irregular list shortened with its count).
    QStringList Ranges() const;
    // The same, each line after the text's label.
    QStringList Lines() const;
    // The lines the save question adds: the values used and that the saved document marks
    // them again; empty when no run used a value.
    QString DescribeForSave() const;
    // Texts named at most in what the operator reads; the rest are counted.
    static constexpr int MAX_TEXT_LINES = 10;

private:
    // Values a text's record keeps apart at most; older irregular values are counted only.
    static constexpr size_t MAX_RUNS = 256;
    // Parts a text can take back: more than a run writes ahead of the board.
    static constexpr size_t KEEP_PARTS = 4096;
    // Equal steps of a number: prefix + number (padded to width) + suffix, count values.
    struct ValueRun
    {
        QString first;
        QString prefix, suffix;
        qint64 number = 0;
        int width = 0;          // digits with leading zeros; 0: as the number writes
        bool numeric = false;
        qint64 step = 0;        // 0: the same value repeats
        long long count = 0;

        QString At(long long k) const;
        // value goes on from the run's last one; makes the step from the second value.
        bool Extend(const QString& value);
        QString Describe() const;
    };
    struct Text
    {
        quint64 key = 0;
        const CEntity* ent = nullptr;   // the entity that recorded last (compared, never read)
        QString label;
        std::vector<ValueRun> runs;
        long long omitted = 0;          // values counted only (runs beyond MAX_RUNS)
        long long count = 0;            // values used and not taken back
        std::deque<int> parts;          // values of the last parts, newest at the back
    };
    Text* Find(const CEntity* text, bool make);
    static QString Describe(const Text& t);
    std::vector<Text> m_texts;
};
