#include "platform/fennix/config/Language.h"

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const char* const kGerman =
    "[TOLVEX]\nDESCRIBABLE=Deutsch\nLANGUAGE=GERMAN\n"
    "[STRING]\n"
    "TOLVEX=Tolvex DE\n"
    "Tolvex=Second spelling\n"   // the first spelling of a key wins
    "mm=Millimeter\n"
    "Inch=Zoll\n"
    "CMD_PICK=Auswahl\\nObjekte w\xc3\xa4hlen\n"
    "EMPTY=\n";

class LanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gf_ResetRegistry();
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("LANG"));
        gf_SetWorkPath(m_dir.path() + QLatin1Char('/'));
        gf_SetLangPath(m_dir.path() + QStringLiteral("/LANG/"));
        gf_SetCfg(&m_cfg);
    }
    void TearDown() override
    {
        gf_SetCfg(nullptr);
        gf_InitLanguage();   // back to English for the next test
        gf_ResetRegistry();
    }
    QString writeLang(const QString& name, const QByteArray& bytes) const
    {
        QFile f(m_dir.path() + QStringLiteral("/LANG/") + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    int useLanguage(const QString& file)
    {
        m_cfg.m_strLangFile = file;
        return gf_InitLanguage();
    }

    QTemporaryDir m_dir;
    CTolvexCfg m_cfg;
};

}  // namespace

TEST_F(LanguageTest, TextsOfTheChosenLanguageElseEnglish)
{
    writeLang(QStringLiteral("German.ini"), kGerman);
    ASSERT_EQ(useLanguage(QStringLiteral("German.ini")), 1);
    const struct {
        const char* key;
        const char* english;
        QString expected;
    } cases[] = {
        {"TOLVEX", "Tolvex", QStringLiteral("Tolvex DE")},
        {"tolvex", "Tolvex", QStringLiteral("Tolvex DE")},                   // keys ignore case
        {"MM", "mm", QStringLiteral("Millimeter")},
        {"CMD_PICK", "Pick\nSelect", QStringLiteral("Auswahl\nObjekte wählen")},   // "\n" escape
        {"MISSING", "Missing text", QStringLiteral("Missing text")},
        {"EMPTY", "Not empty", QStringLiteral("Not empty")},
        {"DESCRIBABLE", "From code", QStringLiteral("From code")},          // [TOLVEX] holds no texts
    };
    for (const auto& c : cases)
        EXPECT_EQ(gf_Str(QString::fromUtf8(c.key), QString::fromUtf8(c.english)), c.expected) << c.key;

    m_cfg.m_nUnitType = 0;
    EXPECT_EQ(gf_GetUnitStr(), QStringLiteral("Millimeter"));
    m_cfg.m_nUnitType = 1;
    EXPECT_EQ(gf_GetUnitStr(), QStringLiteral("Zoll"));
}

TEST_F(LanguageTest, EnglishWhenNoLanguageFileCanBeUsed)
{
    writeLang(QStringLiteral("German.ini"), kGerman);
    writeLang(QStringLiteral("NotLang.ini"), "[STRING]\nTOLVEX=Wrong\n");
    const QString names[] = {QStringLiteral("DEFENGLISH"), QStringLiteral("Missing.ini"),
                             QStringLiteral("NotLang.ini"), QString(), QStringLiteral("../LANG")};
    for (const QString& name : names) {
        ASSERT_EQ(useLanguage(QStringLiteral("German.ini")), 1);
        EXPECT_EQ(useLanguage(name), 0) << name.toStdString();
        EXPECT_EQ(gf_Str(QStringLiteral("TOLVEX"), QStringLiteral("Tolvex")), QStringLiteral("Tolvex"))
            << name.toStdString();
    }
    // Without a configuration record, English as well.
    ASSERT_EQ(useLanguage(QStringLiteral("German.ini")), 1);
    gf_SetCfg(nullptr);
    EXPECT_EQ(gf_InitLanguage(), 0);
    EXPECT_EQ(gf_Str(QStringLiteral("TOLVEX"), QStringLiteral("Tolvex")), QStringLiteral("Tolvex"));
    EXPECT_EQ(gf_GetUnitStr(), QStringLiteral("mm"));
}

TEST_F(LanguageTest, StoredNameFormsFindTheFile)
{
    const QString full = writeLang(QStringLiteral("German.ini"), kGerman);
    const QString moved = QStringLiteral("/no/such/folder/German.ini");   // work directory moved
    for (const QString& name : {full, moved, QStringLiteral("german.INI")}) {
        EXPECT_EQ(useLanguage(name), 1) << name.toStdString();
        EXPECT_EQ(gf_Str(QStringLiteral("TOLVEX"), QStringLiteral("Tolvex")), QStringLiteral("Tolvex DE"));
    }
}

TEST_F(LanguageTest, Utf16LanguageFile)
{
    const QString text = QString::fromUtf8("[TOLVEX]\r\nDESCRIBABLE=简体中文\r\nLANGUAGE=CHINESE_SIMPLIFIED\r\n"
                                           "[STRING]\r\nTOLVEX=激光打标\r\nPROMPT=提示\\n说明\r\n");
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    writeLang(QStringLiteral("Chinese.ini"), encoder(text));
    ASSERT_EQ(useLanguage(QStringLiteral("Chinese.ini")), 1);
    EXPECT_EQ(gf_Str(QStringLiteral("TOLVEX"), QStringLiteral("Tolvex")), QString::fromUtf8("激光打标"));
    EXPECT_EQ(gf_Str(QStringLiteral("PROMPT"), QStringLiteral("Prompt")), QString::fromUtf8("提示\n说明"));
}

TEST_F(LanguageTest, ValidLanguageFiles)
{
    const QString full = writeLang(QStringLiteral("German.ini"), kGerman);
    writeLang(QStringLiteral("OnlyInfo.ini"), "[tolvex]\n");
    writeLang(QStringLiteral("NotLang.ini"), "[STRING]\nTOLVEX=Wrong\n");
    writeLang(QStringLiteral("Binary.ini"), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(gf_IsValidLangFile(QStringLiteral("German.ini")), 1);
    EXPECT_EQ(gf_IsValidLangFile(full), 1);
    EXPECT_EQ(gf_IsValidLangFile(QStringLiteral("OnlyInfo.ini")), 1);
    EXPECT_EQ(gf_IsValidLangFile(QStringLiteral("NotLang.ini")), 0);
    EXPECT_EQ(gf_IsValidLangFile(QStringLiteral("Binary.ini")), 0);
    EXPECT_EQ(gf_IsValidLangFile(QStringLiteral("Missing.ini")), 0);
    EXPECT_EQ(gf_IsValidLangFile(QString()), 0);
}

TEST(TextHelpers, Atof)
{
    const double huge = std::numeric_limits<double>::max();
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {" 12.5", 12.5}, {"\t12.5mm", 12.5}, {"", 0.0}, {"abc", 0.0}, {"-3", -3.0}, {"+4", 4.0},
        {".5", 0.5}, {"5.", 5.0}, {"-.25e2", -25.0}, {"1e3x", 1000.0}, {"1e", 1.0}, {"1e+", 1.0},
        {"1,5", 1.0}, {"0x10", 0.0}, {"- 3", 0.0}, {".", 0.0}, {"1e400", 0.0}, {"-1e400", 0.0},
        {"nan", 0.0}, {"inf", 0.0}, {"-infinity", 0.0}, {"1e-400", 0.0}, {"1.7976931348623157e308", huge},
    };
    for (const auto& c : cases) {
        const double v = ATOF(QString::fromUtf8(c.text));
        EXPECT_TRUE(std::isfinite(v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.expected) << c.text;
    }
}

TEST(TextHelpers, FloatStr)
{
    const struct {
        double value;
        int digits;
        const char* expected;
    } cases[] = {
        {1.234, 2, "1.23"}, {110.456, 2, "110.46"}, {0.0, 3, "0.000"}, {-2.5, 1, "-2.5"}, {2.0, 0, "2"},
        {-0.0001, 3, "0.000"}, {-0.0, 2, "0.00"}, {1.0 / 3.0, 4, "0.3333"}, {5.0, -1, "5"},
        {std::nan(""), 2, "0.00"}, {HUGE_VAL, 1, "0.0"}, {123456789.0, 3, "123456789.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gf_GetFloatStr(c.value, c.digits), QString::fromUtf8(c.expected)) << c.value << " " << c.digits;
    // What is shown reads back as the shown value.
    EXPECT_DOUBLE_EQ(ATOF(gf_GetFloatStr(1.234, 2)), 1.23);
}

TEST(TextHelpers, StrToCharIsUtf8)
{
    EXPECT_EQ(gf_StrToChar(QString::fromUtf8("/tmp/日志 login.txt")), QByteArray("/tmp/日志 login.txt"));
    EXPECT_EQ(gf_StrToChar(QString()).constData()[0], '\0');
}
