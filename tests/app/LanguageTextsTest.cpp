// Every key the program looks up has its English text in LANG/English.ini, and English (the
// configuration's built-in choice) shows those texts.
//
// The keys are found in the sources the way the program looks them up:
// - a call of gf_Str with a literal key;
// - a call of a lookup helper: a function that hands its own parameter to gf_Str as the key
//   (or to another helper), or a class whose member key it looks up (its constructor);
// - a row of a text table: a row in braces within braces, in a file that looks keys up from
//   tables (gf_Str or a helper given a field of a row as the key).
// A helper's or a row's key is a literal of capitals, digits and underscores followed by its
// English literal.

#include "app/MainFrame.h"
#include "app/TolvexApp.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "tests/support/AppTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QStringList kCodeFolders = {"app", "camera", "commands", "core", "marking", "platform",
                                  "plugins", "properties", "settings", "tools"};

// A string literal, bare or in one of Qt's wrappers; adjacent literals are one text.
const QString kLit = QStringLiteral(
    R"re((?:(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)\(\s*)?)re"
    R"re(((?:u8?)?"(?:[^"\\]|\\.)*"(?:\s*"(?:[^"\\]|\\.)*")*)\s*\)?)re");

// Rows that look like a key and its text but are none: the barcode dialog's sample data.
const QSet<QString> kNotTexts = {
    "core/DlgBarCode.cpp:PDF417", "core/DlgBarCode.cpp:DATAMATRIX", "core/DlgBarCode.cpp:QRCODE",
    "core/DlgBarCode.cpp:GMCODE", "core/DlgBarCode.cpp:AZTECCODE",
};

struct Source
{
    QString name;   // relative to the source folder
    QString code;   // comments blanked
};

// The literal's characters as C++ reads them (enough of the escapes for texts).
QString Unquote(const QString& lit)
{
    QString out;
    static const QRegularExpression part(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    for (auto it = part.globalMatch(lit); it.hasNext();) {
        const QString s = it.next().captured(1);
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] != '\\' || i + 1 == s.size()) {
                out += s[i];
                continue;
            }
            const QChar c = s[++i];
            if (c == 'n')
                out += '\n';
            else if (c == 't')
                out += '\t';
            else if (c == 'u' && i + 4 < s.size()) {
                out += QChar(s.mid(i + 1, 4).toUShort(nullptr, 16));
                i += 4;
            } else
                out += c;
        }
    }
    return out;
}

// Blanks comments, keeping literals and offsets.
QString StripComments(const QString& src)
{
    QString out = src;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c == '"' || c == '\'') {
            for (++i; i < out.size() && out[i] != c; ++i)
                if (out[i] == '\\')
                    ++i;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            for (; i < out.size() && out[i] != '\n'; ++i)
                out[i] = ' ';
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            for (; i + 1 < out.size() && !(out[i] == '*' && out[i + 1] == '/'); ++i)
                out[i] = out[i] == '\n' ? '\n' : ' ';
            out[i] = out[i + 1] = ' ';
        }
    }
    return out;
}

// The bracket that encloses pos, skipping literals (-1: none).
qsizetype Opener(const QString& s, qsizetype pos)
{
    int depth = 0;
    bool inLit = false;
    for (qsizetype i = pos - 1; i >= 0; --i) {
        const QChar c = s[i];
        if (c == '"' && (i == 0 || s[i - 1] != '\\')) {
            inLit = !inLit;
            continue;
        }
        if (inLit)
            continue;
        if (c == ')' || c == '}' || c == ']')
            ++depth;
        else if (c == '(' || c == '{' || c == '[') {
            if (depth == 0)
                return i;
            --depth;
        }
    }
    return -1;
}

// The arguments of the call whose '(' is at open.
QStringList Args(const QString& s, qsizetype open)
{
    QStringList args;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open + 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == '"') {
            for (++i; i < s.size() && s[i] != '"'; ++i)
                if (s[i] == '\\')
                    ++i;
        } else if (c == '(' || c == '{' || c == '[')
            ++depth;
        else if (c == ')' || c == '}' || c == ']') {
            if (depth-- == 0) {
                args << s.mid(start, i - start).trimmed();
                break;
            }
        } else if (c == ',' && depth == 0) {
            args << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    return args;
}

// The name (maybe qualified) that ends just before pos.
QString NameBefore(const QString& s, qsizetype pos)
{
    qsizetype end = pos;
    while (end > 0 && s[end - 1].isSpace())
        --end;
    qsizetype start = end;
    while (start > 0 && (s[start - 1].isLetterOrNumber() || s[start - 1] == '_' || s[start - 1] == ':'))
        --start;
    return s.mid(start, end - start);
}

// The function (qualified name) whose body holds pos; a lambda by the name it is stored in.
QString EnclosingFunction(const QString& s, qsizetype pos)
{
    static const QSet<QString> statements = {"if", "for", "while", "switch", "catch"};
    static const QSet<QString> qualifiers = {"const", "mutable", "override", "noexcept"};
    static const QRegularExpression lambda(QStringLiteral(R"re((\w+)\s*=\s*\[[^\]]*\]\s*$)re"));
    for (qsizetype at = pos; (at = Opener(s, at)) >= 0;) {
        if (s[at] != '{')
            continue;
        qsizetype close = at;
        for (;;) {
            while (close > 0 && s[close - 1].isSpace())
                --close;
            const QString word = NameBefore(s, close);
            if (!qualifiers.contains(word))
                break;
            close -= word.size();
        }
        if (close == 0 || s[close - 1] != ')')
            continue;
        const qsizetype open = Opener(s, close - 1);
        if (open < 0)
            continue;
        const QString before = s.mid(qMax<qsizetype>(0, open - 200), qMin<qsizetype>(open, 200)).trimmed();
        if (before.endsWith(']')) {
            const auto l = lambda.match(before);
            return l.hasMatch() ? l.captured(1) : QString();
        }
        const QString name = NameBefore(s, open);
        if (!name.isEmpty() && !statements.contains(name))
            return name;
    }
    return QString();
}

QString Unqualified(const QString& name)
{
    return name.mid(name.lastIndexOf(':') + 1);
}

class KeyScan
{
public:
    explicit KeyScan(const QString& root)
    {
        for (const QString& folder : kCodeFolders) {
            QDirIterator it(root + '/' + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                if (f.open(QIODevice::ReadOnly))
                    m_sources.push_back({QDir(root).relativeFilePath(f.fileName()),
                                         StripComments(QString::fromUtf8(f.readAll()))});
            }
        }
        FindHelpers();
        for (const Source& src : m_sources)
            CollectPairs(src);
    }

    // Key -> its English text at each place the code looks it up (empty: an empty default).
    const QMap<QString, QStringList>& Keys() const { return m_keys; }

private:
    void FindHelpers()
    {
        static const QRegularExpression lookup(QStringLiteral(R"re(\bgf_Str\s*\()re"));
        static const QRegularExpression literal(QStringLiteral("^") + kLit + "$");
        static const QRegularExpression wrapper(
            QStringLiteral(R"re(^(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)\s*\((.*)\)$)re"));
        static const QRegularExpression bare(QStringLiteral(R"re(^[A-Za-z_]\w*$)re"));
        m_helpers = {"gf_Str"};
        for (const Source& src : m_sources) {
            if (src.name.startsWith("platform/fennix/config/Language."))
                continue;
            for (auto it = lookup.globalMatch(src.code); it.hasNext();) {
                const auto m = it.next();
                const QStringList args = Args(src.code, m.capturedEnd() - 1);
                if (args.isEmpty())
                    continue;
                if (const auto k = literal.match(args[0]); k.hasMatch()) {
                    const auto e = args.size() > 1 ? literal.match(args[1]) : QRegularExpressionMatch();
                    m_keys[Unquote(k.captured(1))].append(e.hasMatch() ? Unquote(e.captured(1))
                                                          : args.value(1) == "QString()" ? QString()
                                                                                         : args.value(1));
                    continue;
                }
                QString key = args[0];
                if (const auto w = wrapper.match(key); w.hasMatch())
                    key = w.captured(1).trimmed();
                if (!bare.match(key).hasMatch()) {
                    m_tableFiles.insert(src.name);   // a field of a row
                    continue;
                }
                const QString fn = EnclosingFunction(src.code, m.capturedStart());
                if (key.startsWith("m_") && fn.contains("::"))
                    m_helpers.insert(fn.section("::", -2, -2));   // set by the constructor
                else if (!fn.isEmpty())
                    m_helpers.insert(Unqualified(fn));
            }
        }
        // Functions that hand their parameters on to a helper are helpers too.
        static const QRegularExpression field(QStringLiteral(
            R"re(^(?:QString::fromLatin1\(|QLatin1String\()?\s*\w+(?:\[\w+\])?(?:\.|->)\w+\s*\)?$)re"));
        static const QRegularExpression param(QStringLiteral(
            R"re(^(?:QString::fromLatin1\(|QLatin1String\()?\s*(?:key|english|text)\w*\s*\)?$)re"));
        for (bool grown = true; grown;) {
            grown = false;
            for (const Source& src : m_sources) {
                for (const QString& helper : QSet<QString>(m_helpers)) {
                    const QRegularExpression call("\\b" + helper + "\\s*\\(");
                    for (auto it = call.globalMatch(src.code); it.hasNext();) {
                        const auto m = it.next();
                        const QStringList args = Args(src.code, m.capturedEnd() - 1);
                        const auto any = [&args](const QRegularExpression& re) {
                            return std::any_of(args.begin(), args.end(),
                                               [&re](const QString& a) { return re.match(a).hasMatch(); });
                        };
                        if (any(field))
                            m_tableFiles.insert(src.name);   // a row's fields handed to a helper
                        if (!any(param))
                            continue;
                        const QString fn = Unqualified(EnclosingFunction(src.code, m.capturedStart()));
                        if (!fn.isEmpty() && !m_helpers.contains(fn)) {
                            m_helpers.insert(fn);
                            grown = true;
                        }
                    }
                }
            }
        }
    }

    void CollectPairs(const Source& src)
    {
        static const QRegularExpression pair(kLit + R"re(\s*,\s*(?:)re" + kLit + R"re(|(QString\(\))))re");
        static const QRegularExpression keyLike(QStringLiteral(R"re(^[A-Z][A-Z0-9_]*$)re"));
        for (auto it = pair.globalMatch(src.code); it.hasNext();) {
            const auto m = it.next();
            const QString key = Unquote(m.captured(1));
            const QString english = m.captured(3).isNull() ? Unquote(m.captured(2)) : QString();
            const qsizetype open = Opener(src.code, m.capturedStart());
            if (open < 0 || kNotTexts.contains(src.name + ':' + key))
                continue;
            bool counts = false;
            if (src.code[open] == '(') {
                // gf_Str's own calls are taken whole above; a helper's key is any key-like literal.
                const QString callee = Unqualified(NameBefore(src.code, open));
                counts = callee != "gf_Str" && m_helpers.contains(callee) && keyLike.match(key).hasMatch();
            } else if (src.code[open] == '{') {
                // A row of a table (braces in braces); a pair of two different key-like words is
                // a value list, not a text.
                const qsizetype table = Opener(src.code, open);
                counts = m_tableFiles.contains(src.name) && table >= 0 && src.code[table] == '{'
                         && keyLike.match(key).hasMatch() && !(english != key && keyLike.match(english).hasMatch());
            }
            if (counts)
                m_keys[key].append(english);
        }
    }

    std::vector<Source> m_sources;
    QSet<QString> m_helpers;
    QSet<QString> m_tableFiles;
    QMap<QString, QStringList> m_keys;
};

class LanguageTextsTest : public AppTest
{
protected:
    void TearDown() override
    {
        AppTest::TearDown();
        gf_InitLanguage();
    }
    // English as a new configuration has it, with the shipped English file in LANG/.
    void ShipEnglish()
    {
        QFile f(QStringLiteral(TOLVEX_SOURCE_DIR "/res/LANG/English.ini"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(workDir.writeFile("LANG/English.ini", f.readAll()));
    }
};

TEST_F(LanguageTextsTest, EveryKeyTheCodeLooksUpHasItsEnglishText)
{
    const KeyScan scan(QStringLiteral(TOLVEX_SOURCE_DIR));
    // Each way of looking a key up is found: direct, a helper, a helper of a helper, a class's
    // member key, a table row, a std::pair row, a lambda.
    for (const char* key : {"TOLVEX", "STRETH", "ALWAYZCHECKFOCUSBEFOREMAK", "ANALOG1USE", "INPUTCENTER",
                            "INFO_CODEDATAMTX", "FONTTYPE_TTF", "MENU_FILE", "BTNMARK", "AXISMUSTGOHOME",
                            "ID_EDIT_UNDO", "FOCUSLENGTH", "RINGDIAMETER"})
        EXPECT_TRUE(scan.Keys().contains(key)) << key;
    EXPECT_FALSE(scan.Keys().contains("CFG")) << "an INI section is no text";
    EXPECT_FALSE(scan.Keys().contains("TOLVEX_FORZ")) << "an INI section is no text";
    EXPECT_FALSE(scan.Keys().contains("YAG")) << "a list of values is no table of texts";
    EXPECT_FALSE(scan.Keys().contains("PDF417"));

    ShipEnglish();
    CTolvexCfg cfg;   // "DEFENGLISH"
    gf_SetCfg(&cfg);
    EXPECT_EQ(gf_InitLanguage(), 0) << "English is in force";
    QStringList missing;
    const QString none = QStringLiteral("\x01");
    for (auto it = scan.Keys().begin(); it != scan.Keys().end(); ++it) {
        const QStringList& texts = it.value();
        const bool onlyInALanguage = texts.count(QString()) == texts.size();   // "TITLE", "COMPANY"
        if (!onlyInALanguage && gf_Str(it.key(), none) == none) {
            // The text most places give, to copy into the file.
            QString english;
            for (const QString& e : texts)
                if (!e.isEmpty() && (english.isEmpty() || texts.count(e) > texts.count(english)))
                    english = e;
            missing << it.key() + '=' + english.trimmed().replace('\n', QLatin1String("\\n"));
        }
    }
    gf_SetCfg(nullptr);
    EXPECT_TRUE(missing.isEmpty()) << "keys without a text in LANG/English.ini (" << missing.size() << "):\n"
                                   << missing.join('\n').toStdString();
}

TEST_F(LanguageTextsTest, EnglishShowsTheTextsOfTheEnglishFile)
{
    ShipEnglish();
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(gf_Str("INFO_CODEDATAMTX", "INFO_CODEDATAMTX").left(14), "Data Matrix is");
    // The product name leads the title.
    EXPECT_TRUE(app->GetMainFrame()->windowTitle().startsWith("Tolvex" + CTolvexApp::GetVersionString()))
        << app->GetMainFrame()->windowTitle().toStdString();
}

} // namespace
