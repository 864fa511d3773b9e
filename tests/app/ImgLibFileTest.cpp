// The image-library file, checked byte by byte through a reader of its own.

#include "app/ImgLibFile.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntEllpise2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectChain.h"
#include "tests/support/TolvexTest.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Reads the file's numbers by offset, independently of the code under test.
struct Bytes
{
    QByteArray d;
    quint32 U32(int pos) const { return qFromLittleEndian<quint32>(d.constData() + pos); }
    quint16 U16(int pos) const { return qFromLittleEndian<quint16>(d.constData() + pos); }
    float F32(int pos) const
    {
        const quint32 b = U32(pos);
        float f;
        std::memcpy(&f, &b, 4);
        return f;
    }
    QByteArray Raw(int pos, int n) const { return d.mid(pos, n); }
    quint32 Count() const { return U32(74); }
    quint32 EntryOffset(int i) const { return U32(218 + i * 1018 + 50); }
    quint32 EntryRecords(int i) const { return U32(218 + i * 1018 + 54); }
};

Bytes Load(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return Bytes{f.readAll()};
}

// The records of one entity, from a counter at 0.
QByteArray Records(const CEntity& e, quint32& n)
{
    n = 0;
    QByteArray out;
    CImgLibFile::WriteShapes(&e, n, out);
    return out;
}

QByteArray Polyline(int points, double x0, quint32& n)
{
    std::vector<Pt2d> pts;
    for (int i = 0; i < points; ++i)
        pts.emplace_back(x0 + i, i % 2);
    CEntCurve2d c(pts.data(), int(pts.size()));
    return Records(c, n);
}

class ImgLibFileTest : public TolvexTest
{
protected:
    QString lib() const { return workDir.filePath("ImgLib/User_t.glb"); }
    void SetUp() override
    {
        TolvexTest::SetUp();
        workDir.writeFile("ImgLib/.keep", "");
        ASSERT_EQ(CImgLibFile::CreateLib(lib(), "Test lib", "", 0), ImgLib::LIB_OK);
    }
    int Append(const QString& name, const QByteArray& recs, quint32 n, float w = 1, float h = 1)
    {
        return CImgLibFile::AppendImage(lib(), name, w, h, QByteArray(960, '\x55'), recs, n);
    }
};

TEST_F(ImgLibFileTest, NewLibraryIsTheExactHeaderAndIsMadeOnlyOnce)
{
    const Bytes b = Load(lib());
    ASSERT_EQ(b.d.size(), 218);
    EXPECT_EQ(b.Raw(0, 16), QByteArray("TOLVEX_GRAPHLIB", 16));
    EXPECT_EQ(b.Raw(20, 9), QByteArray("Test lib", 9));
    EXPECT_EQ(b.U32(62), 0u);
    EXPECT_EQ(b.U32(66), 0u);
    EXPECT_EQ(b.U32(70), 256u);
    EXPECT_EQ(b.Count(), 0u);
    EXPECT_EQ(b.Raw(78, 140), QByteArray(140, '\0')) << "no English name, reserved zero";

    EXPECT_EQ(CImgLibFile::CreateLib(lib(), "Other", "", 0), ImgLib::LIB_OPEN_ERROR);
    EXPECT_EQ(Load(lib()).d, b.d) << "an existing library is never overwritten";

    QString name, eng = "kept";
    ASSERT_EQ(CImgLibFile::ReadLibName(lib(), name, eng), 1);
    EXPECT_EQ(name, "Test lib");
    EXPECT_EQ(eng, "Test lib") << "without an English name the name stands for it";
    const QString en = workDir.filePath("ImgLib/en.glb");
    ASSERT_EQ(CImgLibFile::CreateLib(en, "Sterne", "Stars", 0), ImgLib::LIB_OK);
    ASSERT_EQ(CImgLibFile::ReadLibName(en, name, eng), 1);
    EXPECT_EQ(eng, "Stars");
    EXPECT_EQ(Load(en).U32(62), 1u);
}

TEST_F(ImgLibFileTest, AppendingMovesTheDataBehindTheNewEntryAndPatchesOffsets)
{
    quint32 n1 = 0, n2 = 0;
    const QByteArray r1 = Polyline(3, 0, n1);
    const QByteArray r2 = Polyline(5, 10, n2);
    ASSERT_EQ(Append("one", r1, n1, 12.5f, 10.0f), ImgLib::LIB_OK);
    Bytes b = Load(lib());
    EXPECT_EQ(b.Count(), 1u);
    EXPECT_EQ(b.EntryOffset(0), 1236u);
    EXPECT_EQ(b.EntryRecords(0), 1u);
    EXPECT_EQ(b.F32(218 + 42), 12.5f);
    EXPECT_EQ(b.F32(218 + 46), 10.0f);
    EXPECT_EQ(b.Raw(1236, r1.size()), r1);
    EXPECT_EQ(b.U16(1236), 2) << "a polyline is kind 2";
    EXPECT_EQ(b.U16(1238), 3);

    ASSERT_EQ(Append("two", r2, n2), ImgLib::LIB_OK);
    b = Load(lib());
    EXPECT_EQ(b.Count(), 2u);
    EXPECT_EQ(b.EntryOffset(0), 2254u);
    EXPECT_EQ(b.EntryOffset(1), 2254u + quint32(r1.size()));
    EXPECT_EQ(b.Raw(2254, r1.size()), r1);
    EXPECT_EQ(b.Raw(2254 + r1.size(), r2.size()), r2);
    EXPECT_EQ(b.d.size(), 2254 + r1.size() + r2.size());
    EXPECT_EQ(b.Raw(1236, 4), QByteArray("two "));
}

TEST_F(ImgLibFileTest, NamesAreCutAtACharacterWithinTheFieldAndReadBackTrimmed)
{
    struct Case { const char* name; QString in; QByteArray stored; QString back; };
    const QString e25 = QString(25, QChar(0xE9));   // 50 bytes of UTF-8
    const Case cases[] = {
        {"long ASCII", QString(45, 'A'), QByteArray(41, 'A'), QString(41, 'A')},
        {"short, blank padded", "Star", QByteArray("Star") + QByteArray(37, ' '), "Star"},
        {"two-byte characters", e25, e25.left(20).toUtf8() + ' ', e25.left(20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Append(c.in, {}, 0), ImgLib::LIB_OK);
        const Bytes b = Load(lib());
        const int i = int(b.Count()) - 1;
        EXPECT_EQ(b.Raw(218 + i * 1018, 42), c.stored + '\0');
        ImgLibEntry e;
        ASSERT_TRUE(CImgLibFile::ReadEntry(lib(), i, e));
        EXPECT_EQ(e.strName, c.back);
    }
    // Bytes that are not UTF-8 are read as Latin-1.
    const char latin[] = "Caf\xe9  ";
    EXPECT_EQ(CImgLibFile::DecodeText(latin, int(sizeof(latin))), QString("Caf") + QChar(0xE9));
}

TEST_F(ImgLibFileTest, SectionsBecomePointPolylineOrBezierRecords)
{
    struct Case { const char* name; std::unique_ptr<CEntity> ent; int kind; quint32 records; };
    auto arc = std::make_unique<CEntCurve2d>();
    arc->GetSectChain()->AddSectToTail(new CSectArc2d(Pt2d(0, 0), 5, 0, 2));
    auto group = std::make_unique<CEntGroup>();
    const Pt2d a[] = {{0, 0}, {1, 1}}, b[] = {{5, 5}, {6, 5}, {7, 7}};
    (new CEntCurve2d(a, 2))->InsertToChildTail(group.get());
    (new CEntCurve2d(b, 3))->InsertToChildTail(group.get());
    std::vector<Case> cases;
    cases.push_back({"circle", std::make_unique<CEntCircle2d>(Pt2d(0, 0), Pt2d(5, 0)), 3, 1});
    cases.push_back({"arc", std::move(arc), 3, 1});
    cases.push_back({"ellipse", std::make_unique<CEntEllpise2d>(Pt2d(0, 0), Pt2d(8, 4)), 3, 1});
    cases.push_back({"point", std::make_unique<CEntPoint2d>(Pt2d(2, 3)), 1, 1});
    cases.push_back({"group of two curves", std::move(group), 2, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quint32 n = 0;
        const QByteArray r = Records(*c.ent, n);
        ASSERT_EQ(n, c.records);
        const Bytes by{r};
        EXPECT_EQ(by.U16(0), c.kind);
        const int pts = by.U16(2);
        if (c.kind == 1)
            EXPECT_EQ(pts, 1);
        if (c.kind == 3)
            EXPECT_EQ((pts - 1) % 3, 0) << "a bezier keeps 3k + 1 points";
        EXPECT_EQ(r.size(), c.records == 1 ? 4 + 8 * pts : 4 + 8 * 2 + 4 + 8 * 3);
    }
}

TEST_F(ImgLibFileTest, ASectionLongerThanARecordIsSplitSharingItsJoint)
{
    quint32 n = 0;
    const QByteArray r = Polyline(70000, 0, n);
    ASSERT_EQ(n, 2u);
    const Bytes b{r};
    EXPECT_EQ(b.U16(2), 65535);
    const int second = 4 + 8 * 65535;
    EXPECT_EQ(b.U16(second + 2), 70000 - 65534);
    EXPECT_EQ(b.F32(second + 4), b.F32(4 + 8 * 65534)) << "the pieces share the joint point";

    std::vector<ImgLibShape> shapes;
    ASSERT_TRUE(CImgLibFile::DecodeRecords(r.constData(), r.size(), n, shapes));
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1].pts.back().x, 69999.0);
}

TEST_F(ImgLibFileTest, RemovingShrinksTheFileAndFixesTheOffsets)
{
    QByteArray r[3];
    quint32 n[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = Polyline(2 + i, 100 * i, n[i]);
        ASSERT_EQ(Append(QString("img%1").arg(i), r[i], n[i]), ImgLib::LIB_OK);
    }
    const Bytes full = Load(lib());
    int left = 0;
    ASSERT_EQ(CImgLibFile::RemoveImage(lib(), 0, &left), ImgLib::LIB_OK);
    EXPECT_EQ(left, 2);
    Bytes b = Load(lib());
    EXPECT_EQ(b.Count(), 2u);
    EXPECT_EQ(b.EntryOffset(0), full.EntryOffset(1) - 1018 - quint32(r[0].size()));
    EXPECT_EQ(b.EntryOffset(1), full.EntryOffset(2) - 1018 - quint32(r[0].size()));
    EXPECT_EQ(b.Raw(int(b.EntryOffset(0)), r[1].size()), r[1]);
    EXPECT_EQ(b.Raw(int(b.EntryOffset(1)), r[2].size()), r[2]);
    EXPECT_EQ(b.Raw(218, 4), QByteArray("img1"));

    ASSERT_EQ(CImgLibFile::RemoveImage(lib(), 1, &left), ImgLib::LIB_OK) << "the last: no tail";
    b = Load(lib());
    EXPECT_EQ(b.d.size(), 218 + 1018 + r[1].size());
    EXPECT_EQ(b.EntryOffset(0), 1236u);

    ASSERT_EQ(CImgLibFile::RemoveImage(lib(), 0, &left), ImgLib::LIB_OK) << "the only one";
    b = Load(lib());
    EXPECT_EQ(b.d.size(), 218);
    EXPECT_EQ(b.Count(), 0u);

    EXPECT_EQ(CImgLibFile::RemoveImage(lib(), 0), ImgLib::LIB_BAD_INDEX);
    EXPECT_EQ(CImgLibFile::RemoveImage(lib(), -1), ImgLib::LIB_BAD_INDEX);
    EXPECT_EQ(Load(lib()).d, b.d);
}

TEST_F(ImgLibFileTest, TheFiveHundredFirstImageIsRefusedAndTheFileStays)
{
    // 500 empty entries, written directly.
    Bytes b = Load(lib());
    b.d.resize(218 + 500 * 1018, '\0');
    qToLittleEndian<quint32>(500, b.d.data() + 74);
    for (int i = 0; i < 500; ++i)
        qToLittleEndian<quint32>(218 + 500 * 1018, b.d.data() + 218 + i * 1018 + 50);
    ASSERT_TRUE(workDir.writeFile("ImgLib/User_t.glb", b.d));
    quint32 n = 0;
    EXPECT_EQ(Append("more", Polyline(2, 0, n), n), ImgLib::LIB_FULL);
    EXPECT_EQ(Load(lib()).d, b.d);
}

TEST_F(ImgLibFileTest, ReadersRefuseWhatTheFileDoesNotHold)
{
    quint32 n = 0;
    ASSERT_EQ(Append("one", Polyline(2, 0, n), n), ImgLib::LIB_OK);
    char buf[1018];
    EXPECT_EQ(CImgLibFile::ReadLibFile(lib(), buf, 1, 1), 0) << "index >= count";
    EXPECT_EQ(CImgLibFile::ReadLibFile(lib(), buf, 1, -1), 0);
    EXPECT_EQ(CImgLibFile::ReadLibFile(lib(), buf, 3, 0), 0);
    EXPECT_EQ(CImgLibFile::ReadLibFile(lib(), buf, 1, 0), 1);
    EXPECT_EQ(CImgLibFile::ReadLibFile("", buf, 0, 0), 0);

    // A directory that claims more entries than the file holds.
    Bytes b = Load(lib());
    qToLittleEndian<quint32>(3, b.d.data() + 74);
    ASSERT_TRUE(workDir.writeFile("ImgLib/User_t.glb", b.d));
    EXPECT_EQ(CImgLibFile::ReadLibFile(lib(), buf, 1, 2), 0) << "a short read is no entry";
    EXPECT_EQ(Append("x", {}, 0), ImgLib::LIB_DAMAGED);
    EXPECT_EQ(CImgLibFile::RemoveImage(lib(), 1), ImgLib::LIB_DAMAGED);
    EXPECT_EQ(Load(lib()).d, b.d) << "a failed change leaves the library as it was";

    // Not a library.
    ASSERT_TRUE(workDir.writeFile("ImgLib/bad.glb", QByteArray(300, 'x')));
    QString name = "x", eng;
    EXPECT_EQ(CImgLibFile::ReadLibName(workDir.filePath("ImgLib/bad.glb"), name, eng), 0);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(Append("x", {}, 0) , ImgLib::LIB_DAMAGED);
}

TEST(ImgLibRecords, DecodingStopsAtDamageAndSkipsUnknownKinds)
{
    const auto rec = [](quint16 kind, std::vector<float> xy) {
        QByteArray r(4, '\0');
        qToLittleEndian<quint16>(kind, r.data());
        qToLittleEndian<quint16>(quint16(xy.size() / 2), r.data() + 2);
        for (float f : xy) {
            char b[4];
            std::memcpy(b, &f, 4);
            r.append(b, 4);
        }
        return r;
    };
    const QByteArray poly = rec(2, {0, 0, 1, 1});
    const QByteArray odd = rec(9, {5, 5, 6, 6, 7, 7});
    std::vector<ImgLibShape> s;
    const QByteArray skip = odd + poly;
    ASSERT_TRUE(CImgLibFile::DecodeRecords(skip.constData(), skip.size(), 2, s));
    ASSERT_EQ(s.size(), 1u) << "an unknown kind is skipped by its points";
    EXPECT_EQ(s[0].pts[1].y, 1.0);

    const float inf = std::numeric_limits<float>::infinity();
    const QByteArray nonFinite = rec(2, {0, 0, inf, 1});
    EXPECT_FALSE(CImgLibFile::DecodeRecords(nonFinite.constData(), nonFinite.size(), 1, s));
    EXPECT_FALSE(CImgLibFile::DecodeRecords(poly.constData(), poly.size() - 1, 1, s)) << "truncated";
    EXPECT_FALSE(CImgLibFile::DecodeRecords(poly.constData(), poly.size(), 2, s)) << "count past the block";
    EXPECT_FALSE(CImgLibFile::DecodeRecords(poly.constData(), poly.size(), 0xFFFFFFFFu, s));
}

} // namespace
