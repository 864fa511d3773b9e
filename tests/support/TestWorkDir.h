#pragma once

// A temporary work directory for one test: the folders the program expects (PLUG/, LANG/, FONT/,
// PARAM/, res/), published through TOLVEX_WORKDIR and the registry's folders for as long as the
// object lives; removed with it.
//
// FONT/ holds DejaVu Sans (DejaVuSans.ttf of fonts-dejavu-core) from the start, so a new text's
// font, font 0 when FONT/ has no stroke font, is that file whatever families the machine has
// installed: the glyphs, strokes and board pumps of a test do not change with them. The
// directory is not valid when the file cannot be copied.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TestWorkDir
{
public:
    TestWorkDir();
    ~TestWorkDir();
    TestWorkDir(const TestWorkDir&) = delete;
    TestWorkDir& operator=(const TestWorkDir&) = delete;

    bool isValid() const;
    // Ends with '/'.
    QString path() const;
    QString filePath(const QString& relative) const;
    // Writes a file by its name relative to the work directory, creating missing folders.
    bool writeFile(const QString& relative, const QByteArray& data) const;
    // Empty when the file is missing.
    QByteArray readFile(const QString& relative) const;
    // Copies a DejaVu face of fonts-dejavu-core (a file of /usr/share/fonts/truetype/dejavu/) into
    // FONT/.
    bool addDejaVuFont(const QString& file = QStringLiteral("DejaVuSans.ttf")) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldValue;
    bool m_hadOld = false;
    QByteArray m_oldDataHome;
    QString m_oldUserState;
    bool m_hadDataHome = false;
    bool m_bDefaultFont = false;
};
