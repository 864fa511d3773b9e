#include "platform/fennix/config/QIniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

    void writeBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray readBytes(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

const QByteArray kSample =
    "; leading comment\n"
    "top=1\n"
    "\n"
    "[Param]\n"
    "# hash comment\n"
    "  Speed = 12.5  \n"
    "Name=a=b\n"
    "Count=7\n"
    "\n"
    "[Other]\n"
    "Key=x\n";

TEST_F(IniFileTest, MissingFileFailsAndMissingKeysReadEmpty)
{
    CQIniFile ini(path("none.ini"));
    EXPECT_EQ(ini.ReadFile(), 0);
    EXPECT_EQ(ini.GetValue("PARAM", "SPEED"), QString());
    EXPECT_EQ(ini.GetValueI("PARAM", "SPEED"), 0);
    EXPECT_EQ(ini.GetValueF("PARAM", "SPEED"), 0.0);

    CQIniFile dirAsFile(m_dir.path());
    EXPECT_EQ(dirAsFile.ReadFile(), 0);
}

TEST_F(IniFileTest, SectionsKeysAndFileNameAreCaseInsensitive)
{
    writeBytes("Custom.ini", kSample);
    CQIniFile ini(path("custom.INI"));
    ASSERT_EQ(ini.ReadFile(), 1);
    EXPECT_EQ(ini.GetValue("PARAM", "speed"), "12.5");
    EXPECT_EQ(ini.GetValue("param", "NAME"), "a=b");
    EXPECT_EQ(ini.GetValueI("Param", "count"), 7);
    EXPECT_EQ(ini.GetValue("", "TOP"), "1");
    EXPECT_EQ(ini.GetValue("Other", "Speed"), QString());
    EXPECT_EQ(ini.GetSectionNames(), QStringList({"Param", "Other"}));
    EXPECT_EQ(ini.GetKeyNames("PARAM"), QStringList({"Speed", "Name", "Count"}));
}

TEST_F(IniFileTest, RoundTripKeepsOrderCommentsAndUntouchedLines)
{
    writeBytes("a.ini", kSample);
    CQIniFile ini(path("a.ini"));
    ASSERT_EQ(ini.ReadFile(), 1);
    ASSERT_EQ(ini.WriteFile(), 1);
    EXPECT_EQ(readBytes("a.ini"), kSample);

    EXPECT_EQ(ini.SetValueI("param", "COUNT", 8), 1);
    EXPECT_EQ(ini.SetValue("Param", "New", "n"), 1);
    EXPECT_EQ(ini.SetValue("Third", "K", " v "), 1);
    ASSERT_EQ(ini.WriteFile(), 1);
    EXPECT_EQ(readBytes("a.ini"),
              QByteArray("; leading comment\n"
                         "top=1\n"
                         "\n"
                         "[Param]\n"
                         "# hash comment\n"
                         "  Speed = 12.5  \n"
                         "Name=a=b\n"
                         "Count=8\n"
                         "New=n\n"
                         "\n"
                         "[Other]\n"
                         "Key=x\n"
                         "[Third]\n"
                         "K=v\n"));
}

TEST_F(IniFileTest, CreateFlagDecidesWhetherMissingEntriesAreAdded)
{
    writeBytes("a.ini", kSample);
    CQIniFile ini(path("a.ini"));
    ASSERT_EQ(ini.ReadFile(), 1);
    EXPECT_EQ(ini.SetValue("Param", "Missing", "1", 0), 0);
    EXPECT_EQ(ini.SetValue("NoSection", "K", "1", 0), 0);
    EXPECT_FALSE(ini.HasKey("Param", "Missing"));
    EXPECT_FALSE(ini.HasSection("NoSection"));
    EXPECT_EQ(ini.SetValue("Param", "Count", "9", 0), 1);
    EXPECT_EQ(ini.GetValueI("Param", "Count"), 9);
    EXPECT_EQ(ini.SetValue("NoSection", "K", "1", 1), 1);
    EXPECT_EQ(ini.GetValue("nosection", "k"), "1");
}

// A copy holds its own sections and keys: changing either never shows in the other.
TEST_F(IniFileTest, ACopyIsIndependentOfItsOriginal)
{
    writeBytes("a.ini", kSample);
    CQIniFile ini(path("a.ini"));
    ASSERT_EQ(ini.ReadFile(), 1);
    struct Case { const char* name; std::function<void(CQIniFile&)> change; };
    const Case cases[] = {
        {"an existing key", [](CQIniFile& c) { c.SetValueI("Param", "Count", 99); }},
        {"a new key in an existing section", [](CQIniFile& c) { c.SetValue("Param", "Added", "1"); }},
        {"a deleted key", [](CQIniFile& c) { c.DeleteKey("Param", "Speed"); }},
        {"a deleted section", [](CQIniFile& c) { c.DeleteSection("Other"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ini.WriteFile(), 1);
        const QByteArray before = readBytes("a.ini");
        // Both ways: the copy changed, then the original changed after copying.
        CQIniFile copy(ini);
        c.change(copy);
        copy.SetPath(path("copy.ini"));
        ASSERT_EQ(copy.WriteFile(), 1);
        EXPECT_NE(readBytes("copy.ini"), before) << "the change reaches the copy";
        CQIniFile assigned;
        assigned = ini;
        c.change(ini);
        EXPECT_EQ(assigned.WriteFile(), 1);
        EXPECT_EQ(readBytes("a.ini"), before);
        ini = assigned;
    }
}

TEST_F(IniFileTest, TextThatWouldChangeTheFileStructureIsRefused)
{
    CQIniFile ini(path("a.ini"));
    EXPECT_EQ(ini.SetValue("S", "K", "1\n[Evil]\nX=2"), 0);
    EXPECT_EQ(ini.SetValue("S", "A=B", "1"), 0);
    EXPECT_EQ(ini.SetValue("S", "", "1"), 0);
    EXPECT_EQ(ini.SetValue("S", ";K", "1"), 0);
    EXPECT_EQ(ini.SetValue("S]x", "K", "1"), 0);
    EXPECT_EQ(ini.SetValueF("S", "K", std::nan("")), 0);
    EXPECT_EQ(ini.GetSectionNames(), QStringList());
}

TEST_F(IniFileTest, NumbersParseLikeTheCLibraryButStayFinite)
{
    struct Case { const char* text; int i; double f; };
    const Case cases[] = {
        {"42", 42, 42.0},       {"  -7  ", -7, -7.0},    {"12abc", 12, 12.0},
        {"abc", 0, 0.0},        {"", 0, 0.0},            {"+3.75", 3, 3.75},
        {"1e3", 1, 1000.0},     {"2.5e", 2, 2.5},        {".5", 0, 0.5},
        {"1e999", 1, 0.0},      {"nan", 0, 0.0},         {"inf", 0, 0.0},
        {"99999999999", 2147483647, 99999999999.0},      {"-2147483648", -2147483647 - 1, -2147483648.0},
        {"0x10", 0, 0.0},       {"-", 0, 0.0},
    };
    CQIniFile ini;
    for (const Case& c : cases) {
        ASSERT_EQ(ini.SetValue("N", "V", c.text), 1) << c.text;
        EXPECT_EQ(ini.GetValueI("N", "V"), c.i) << c.text;
        EXPECT_EQ(ini.GetValueF("N", "V"), c.f) << c.text;
    }
}

TEST_F(IniFileTest, DoublesRoundTripInShortForm)
{
    CQIniFile ini(path("f.ini"));
    const double values[] = {0.1, 1.0 / 3.0, -25.4, 1e-9, 123456789.125, 0.0};
    const int n = int(std::size(values));
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(ini.SetValueF("F", "V" + QString::number(i), values[i]), 1);
    ASSERT_EQ(ini.WriteFile(), 1);
    CQIniFile back(path("f.ini"));
    ASSERT_EQ(back.ReadFile(), 1);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(back.GetValueF("F", "V" + QString::number(i)), values[i]);
    EXPECT_EQ(back.GetValue("F", "V0"), "0.1");
    EXPECT_EQ(back.GetValue("F", "V2"), "-25.4");
}

TEST_F(IniFileTest, ReadsUtf8AndUtf16WithByteOrderMark)
{
    const QString text = QString::fromUtf8("[Lang]\r\nTitle=Größe Ω\r\n");
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : text) {
        const ushort u = c.unicode();
        le.append(char(u & 0xFF)).append(char(u >> 8));
        be.append(char(u >> 8)).append(char(u & 0xFF));
    }
    const struct { const char* name; QByteArray bytes; } files[] = {
        {"utf8.ini", text.toUtf8()},
        {"utf8bom.ini", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"le.ini", le},
        {"be.ini", be},
    };
    for (const auto& f : files) {
        writeBytes(f.name, f.bytes);
        CQIniFile ini(path(f.name));
        ASSERT_EQ(ini.ReadFile(), 1) << f.name;
        EXPECT_EQ(ini.GetValue("lang", "title"), QString::fromUtf8("Größe Ω")) << f.name;
    }
    // Written back as UTF-8 without a byte order mark.
    CQIniFile ini(path("le.ini"));
    ASSERT_EQ(ini.ReadFile(), 1);
    ASSERT_EQ(ini.WriteFile(), 1);
    EXPECT_TRUE(readBytes("le.ini").startsWith("[Lang]"));
}

TEST_F(IniFileTest, DamagedOrHugeFilesDoNotCrash)
{
    QByteArray junk;
    for (int i = 0; i < 70000; ++i)
        junk.append(char((i * 7919) % 256));
    writeBytes("junk.ini", junk);
    writeBytes("long.ini", "[S]\nK=" + QByteArray(4 * 1024 * 1024, 'x') + "\n[");
    CQIniFile ini(path("junk.ini"));
    EXPECT_EQ(ini.ReadFile(), 1);
    ini.GetValueI("S", "K");
    ini.SetPath(path("long.ini"));
    ASSERT_EQ(ini.ReadFile(), 1);
    EXPECT_EQ(ini.GetValue("S", "K").size(), 4 * 1024 * 1024);

    QFile huge(path("huge.ini"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(17 * 1024 * 1024));
    huge.close();
    ini.SetPath(path("huge.ini"));
    EXPECT_EQ(ini.ReadFile(), 0);
    EXPECT_EQ(ini.GetSectionNames(), QStringList());
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileWhole)
{
    writeBytes("a.ini", kSample);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    CQIniFile ini(path("a.ini"));
    ASSERT_EQ(ini.ReadFile(), 1);
    ini.SetValue("Param", "Count", "100");

    ini.SetPath(path("missing/a.ini"));
    EXPECT_EQ(ini.WriteFile(), 0);
    ini.SetPath(path("sub"));                   // a folder stands where the file would go
    EXPECT_EQ(ini.WriteFile(), 0);
    EXPECT_TRUE(QFileInfo(path("sub")).isDir());
    EXPECT_EQ(readBytes("a.ini"), kSample);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"a.ini"}));

    // A read-only folder stops the save (root writes anyway, so only checked for others).
    if (!QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner))
        return;
    ini.SetPath(path("a.ini"));
    const bool root = ::geteuid() == 0;
    const int written = ini.WriteFile();
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!root) {
        EXPECT_EQ(written, 0);
        EXPECT_EQ(readBytes("a.ini"), kSample);
    }
}

}  // namespace
