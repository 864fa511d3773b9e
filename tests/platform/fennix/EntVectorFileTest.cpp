// The vector-file entity: import, re-read in place, the dynamic-file placement rules, auto
// connect and optimize, and its record.

#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"

#include "tests/platform/fennix/ModelTestUtil.h"
#include "tests/support/OlderVectorFile.h"
#include "tests/support/TestWorkDir.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>
#include <cstring>
#include <numbers>
#include <tuple>

namespace {

// A 10 x 5 mm rectangle with its lower left corner at (x, y), as HPGL.
QByteArray HpglRect(int x, int y, int w = 10, int h = 5)
{
    const auto u = [](int mm) { return QByteArray::number(mm * 40); };
    return "IN;PU" + u(x) + "," + u(y) + ";PD" + u(x + w) + "," + u(y) + "," + u(x + w) + "," + u(y + h) + ","
           + u(x) + "," + u(y + h) + "," + u(x) + "," + u(y) + ";";
}

void ExpectBox(const Box2d& b, double x1, double y1, double x2, double y2)
{
    EXPECT_NEAR(b.x1, x1, 1e-6);
    EXPECT_NEAR(b.y1, y1, 1e-6);
    EXPECT_NEAR(b.x2, x2, 1e-6);
    EXPECT_NEAR(b.y2, y2, 1e-6);
}

class EntVectorFileTest : public ::testing::Test
{
protected:
    void SetUp() override { gf_SetCfg(&m_cfg); }
    void TearDown() override { gf_SetCfg(nullptr); }

    QString Write(const QString& name, const QByteArray& data)
    {
        EXPECT_TRUE(m_dir.writeFile(name, data));
        return m_dir.filePath(name);
    }

    TestWorkDir m_dir;
    CTolvexCfg m_cfg;
};

TEST_F(EntVectorFileTest, ImportMakesCurveChildrenAndAFailureChangesNothing)
{
    CEntVectorFile e;
    e.SetPen(3);
    const QString good = Write("a.plt", HpglRect(0, 0) + HpglRect(20, 0));
    ASSERT_EQ(e.ImportFile(good), 1);
    EXPECT_EQ(e.GetChildCnt(), 2);
    EXPECT_EQ(e.GetChildHead()->GetType(), ENT_CURVE);
    EXPECT_EQ(e.GetChildHead()->GetPen(), 3);
    EXPECT_EQ(e.GetFileName(), good);
    ExpectBox(e.GetBox(), 0, 0, 30, 5);

    const QString bad = Write("b.plt", "IN;PD1x;");
    EXPECT_EQ(e.ImportFile(bad), 0);
    EXPECT_EQ(e.GetLastError(), VECERR_DAMAGED);
    EXPECT_EQ(e.GetChildCnt(), 2);
    EXPECT_EQ(e.GetFileName(), good);
    EXPECT_EQ(e.ImportFile(m_dir.filePath("missing.dxf")), 0);
    EXPECT_EQ(e.GetLastError(), VECERR_OPEN);
    ExpectBox(e.GetBox(), 0, 0, 30, 5);
}

TEST_F(EntVectorFileTest, PointCloudBecomesOnePointEntity)
{
    CEntVectorFile e;
    ASSERT_EQ(e.ImportFile(Write("c.qpc", "0 0\n1 1\n2 0\n")), 1);
    ASSERT_EQ(e.GetChildCnt(), 1);
    EXPECT_EQ(e.GetChildHead()->GetType(), ENT_POINT);
    ExpectBox(e.GetBox(), 0, 0, 2, 1);
}

TEST_F(EntVectorFileTest, InchDocumentGetsInchLengths)
{
    m_cfg.m_nUnitType = 1;
    CEntVectorFile e;
    ASSERT_EQ(e.ImportFile(Write("a.plt", HpglRect(0, 0, 254, 127))), 1);
    ExpectBox(e.GetBox(), 0, 0, 10, 5);
}

// A re-read of the same file after moves, turns and scales lands exactly on the old curves.
TEST_F(EntVectorFileTest, ReReadKeepsThePlacementSinceTheImport)
{
    const QString path = Write("a.plt", HpglRect(0, 0));
    CEntVectorFile e;
    ASSERT_EQ(e.ImportFile(path), 1);
    CMatrix2d m, r, s;
    m.Move(5, 7);
    r.Rotate(1, 2, 0.3);
    s.Scale(0, 3, 2, -1);
    e.Transform(m * r * s);
    const Box2d before = e.GetBox();
    ASSERT_EQ(e.ImportFile(path), 1);
    ExpectBox(e.GetBox(), before.x1, before.y1, before.x2, before.y2);
}

TEST_F(EntVectorFileTest, DynamicReReadPlacesNewContent)
{
    const QString path = Write("a.plt", HpglRect(0, 0));
    const struct {
        const char* name;
        unsigned flags;
        int datum;
        int fixedCoor;
        double x1, y1, x2, y2;
    } cases[] = {
        // Old box (100,100)-(110,105); the new file is 20 x 10 at (50, 50).
        {"datum bottom left stays", VF_DYNAMIC, 0, 0, 100, 100, 120, 110},
        {"datum top right stays", VF_DYNAMIC, 4, 0, 90, 95, 110, 105},
        {"datum above 8 is the centre", VF_DYNAMIC, 12, 0, 95, 97.5, 115, 107.5},
        {"fixed size about the datum", VF_DYNAMIC | VF_FIXSIZEX | VF_FIXSIZEY, 0, 0, 100, 100, 130, 104},
        {"fixed size X only", VF_DYNAMIC | VF_FIXSIZEX, 0, 0, 100, 100, 130, 110},
        {"fixed coordinate puts the file origin there", VF_DYNAMIC, 0, 1, 145, 107, 165, 117},
        {"not dynamic: the file's own place, moved as the entity was", 0, 0, 0, 150, 150, 170, 160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("a.plt", HpglRect(0, 0));
        CEntVectorFile e;
        ASSERT_EQ(e.ImportFile(path), 1);
        CMatrix2d m;
        m.Move(100, 100);
        e.Transform(m);
        e.SetFlag(c.flags | 0x80000001u);
        e.m_nDatum = c.datum;
        e.m_nFixedCoor = c.fixedCoor;
        e.m_dWidth = 30;
        e.m_dHeight = 4;
        e.m_dCoorX = 95;
        e.m_dCoorY = 57;
        Write("a.plt", HpglRect(50, 50, 20, 10));
        ASSERT_EQ(e.ImportFile(path), 1);
        ExpectBox(e.GetBox(), c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(e.GetFlag() & 0x80000001u, 0x80000001u);
    }
}

TEST_F(EntVectorFileTest, AutoConnectAndOptimize)
{
    // Three lines meeting end to end (the middle one backwards), a repeated point and a
    // collinear middle point.
    const QString path = Write("a.plt", "IN;PU0,0;PD400,0,400,0,800,0;PU800,400;PD800,0;PU800,400;PD0,400;");
    CEntVectorFile plain;
    ASSERT_EQ(plain.ImportFile(path), 1);
    EXPECT_EQ(plain.GetChildCnt(), 3);

    CEntVectorFile e;
    e.SetFlag(VF_AUTOCONNECT | VF_OPTIMIZE);
    ASSERT_EQ(e.ImportFile(path), 1);
    ASSERT_EQ(e.GetChildCnt(), 1);
    const CSectChain* c = e.GetChildHead()->GetSectChain();
    ASSERT_EQ(c->GetSectCount(), 1);
    ASSERT_EQ(c->GetSectHead()->GetType(), SECT_POLYLINE);
    // (0,0) (20,0) (20,10) (0,10): the repeated and the collinear points are gone.
    EXPECT_EQ(static_cast<const CSectLine2d*>(c->GetSectHead())->GetPtCount(), 4);
    ExpectBox(e.GetBox(), 0, 0, 20, 10);
}

// A line of no length, cleaned by "Optimize curve" (joined first or not), stays a curve its
// reader takes: the document saves and opens again with it.
TEST_F(EntVectorFileTest, OptimizeKeepsALineOfNoLengthACurveThatSavesAndOpens)
{
    const struct
    {
        const char* name;
        QByteArray data;
    } files[] = {
        {"line.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n5\n20\n5\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n"},
        {"line.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"20mm\" viewBox=\"0 0 20 20\">"
                     "<path d=\"M5 5 L5 5\" stroke=\"black\" fill=\"none\"/></svg>"},
        {"line.ai", "%!PS-Adobe-3.0\n5 5 m 5 5 l S\n%%EOF\n"},
        {"repeated.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"20mm\" viewBox=\"0 0 20 20\">"
                         "<path d=\"M5 5 L5 5 L5.0001 5 L5 5Z\" stroke=\"black\" fill=\"none\"/></svg>"},
    };
    for (const auto& f : files)
        for (const unsigned flag : {unsigned(VF_OPTIMIZE), unsigned(VF_AUTOCONNECT | VF_OPTIMIZE)}) {
            SCOPED_TRACE(testing::Message() << f.name << " flags " << flag);
            CFennix doc;
            gf_SetFennix(&doc);
            auto* e = new CEntVectorFile;
            e->SetFlag(flag);
            ASSERT_EQ(e->ImportFile(Write(f.name, f.data)), 1);
            ASSERT_GE(e->GetChildCnt(), 1);
            e->InsertToChildTail(&doc);
            e->UpdateBox(UPDATEBOX_TREE);
            const CEntity* refused = nullptr;
            EXPECT_EQ(SaveTlxFile(m_dir.filePath("doc.tlx"), "a", "d", "c", 0, &refused), TLXF_OK);
            EXPECT_EQ(refused, nullptr);
            QString author, date, comment;
            doc.DestoryAll();
            EXPECT_EQ(OpenTlxFile(m_dir.filePath("doc.tlx"), author, date, comment), TLXF_OK);
            EXPECT_EQ(doc.GetChildCnt(), 1);
            doc.DestoryAll();
            gf_SetFennix(nullptr);
        }
}

TEST_F(EntVectorFileTest, AutoConnectClosesARingOfLinesAndLeavesClosedOutlinesAlone)
{
    struct Case { const char* name; const char* file; QByteArray data; int children; std::vector<bool> closed; };
    const Case cases[] = {
        {"four lines round a square, one backwards", "a.plt",
         "IN;PU0,0;PD400,0;PU400,0;PD400,400;PU0,400;PD400,400;PU0,400;PD0,0;", 1, {true}},
        {"a line touching a closed rectangle", "a.svg",
         "<svg width='100mm' height='100mm' viewBox='0 0 100 100'><rect x='0' y='0' width='10' height='5'/>"
         "<line x1='0' y1='0' x2='-10' y2='0'/></svg>",
         2, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntVectorFile e;
        e.SetFlag(VF_AUTOCONNECT);
        ASSERT_EQ(e.ImportFile(Write(c.file, c.data)), 1);
        ASSERT_EQ(e.GetChildCnt(), c.children);
        std::vector<bool> closed;
        for (CEntity* k = e.GetChildHead(); k; k = k->GetNext())
            closed.push_back(k->GetSectChain()->IsClosed());
        EXPECT_EQ(closed, c.closed);
    }
}

TEST_F(EntVectorFileTest, RecordRoundTripKeepsFileSettingsAndPlacement)
{
    const QString path = Write("a.plt", HpglRect(0, 0));
    CEntVectorFile e;
    ASSERT_EQ(e.ImportFile(path), 1);
    e.SetFlag(VF_DYNAMIC | VF_FIXSIZEY | 0x1u);
    e.m_dWidth = 3;
    e.m_dHeight = 4;
    e.m_nDatum = 5;
    e.m_nFixedCoor = 1;
    e.m_dCoorX = 6;
    e.m_dCoorY = 7;
    CMatrix2d m;
    m.Move(9, 9);
    e.Transform(m);
    CRecordWriter w;
    ASSERT_EQ(e.Write(w), 1);
    const QByteArray data = w.GetData();
    CRecordReader r(data);
    int res = -1;
    std::unique_ptr<CEntity> back(gf_ReadEntity(r, &res));
    ASSERT_EQ(res, READENT_OK);
    ASSERT_EQ(back->GetType(), ENT_VECTORFILE);
    auto* v = static_cast<CEntVectorFile*>(back.get());
    EXPECT_EQ(v->GetFileName(), path);
    EXPECT_EQ(v->GetFlag(), e.GetFlag());
    EXPECT_EQ(v->m_nDatum, 5);
    EXPECT_EQ(v->m_dCoorY, 7);
    EXPECT_EQ(v->GetChildCnt(), 1);
    ExpectBox(v->GetBox(), 9, 9, 19, 14);
    // The stored placement still holds: a re-read stays put.
    v->SetFlag(0);
    ASSERT_EQ(v->ImportFile(path), 1);
    ExpectBox(v->GetBox(), 9, 9, 19, 14);
}

// A record that kept the painted area as loops in place (placed by a scale of 2) still fills
// them, and they follow the entity on.
TEST_F(EntVectorFileTest, RecordsThatKeptThePaintedAreaAsLoopsStillFillIt)
{
    const std::vector<std::vector<Pt2d>> loops = {{{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{5, 5}, {5, 15}, {15, 15}, {15, 5}}};
    CRecordWriter w;
    WriteOlderVectorFile(w, "gone.svg", 0, CMatrix2d().Scale(0, 0, 2, 2), {8.0, 70.0, 70.0}, loops);
    const QByteArray data = w.GetData();
    CRecordReader r(data);
    CEntVectorFile e;
    ASSERT_EQ(e.ReadOwn(r), 1);
    std::vector<std::vector<Pt2d>> area;
    ASSERT_TRUE(e.GetPaintedArea(area));
    ASSERT_EQ(area.size(), 2u);
    const auto size = [](const std::vector<Pt2d>& loop) {
        Box2d b;
        for (const Pt2d& p : loop)
            b += p;
        return b.Width();
    };
    EXPECT_NEAR(size(area[0]) + size(area[1]), 30, 1e-6);
    ASSERT_EQ(e.Transform(CMatrix2d().Scale(0, 0, 3, 3)), 1);
    ASSERT_TRUE(e.GetPaintedArea(area));
    EXPECT_NEAR(size(area[0]) + size(area[1]), 90, 1e-6);
}

size_t RecordSize(const CEntity& e)
{
    CRecordWriter w;
    EXPECT_EQ(e.Write(w), 1);
    return size_t(w.GetData().size());
}

// The bands of a gradient share their element's outline: the record holds it once, however many
// stripes the gradient has, and read back it is held once again (written again, the same size).
TEST_F(EntVectorFileTest, GradientBandsKeepTheirElementsOutlineOnce)
{
    // A wavy ring of 2,000 corners, filled black and under a gradient of 20 black and white stripes.
    QByteArray d = "M";
    for (int k = 0; k < 2000; ++k) {
        const double a = 2 * std::numbers::pi * k / 2000, r = 10 + 0.2 * std::sin(40 * a);
        d += " " + QByteArray::number(20 + r * std::cos(a), 'f', 4) + "," + QByteArray::number(20 + r * std::sin(a), 'f', 4);
    }
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='40mm' height='40mm' viewBox='0 0 40 40'>"
                           "<defs><linearGradient id='s' x2='0.05' spreadMethod='repeat'><stop offset='0.5' stop-color='#000'/>"
                           "<stop offset='0.5' stop-color='#fff'/></linearGradient></defs><path d='"
                           + d + "Z' fill='%1'/></svg>";
    CEntVectorFile black, striped;
    ASSERT_EQ(black.ImportFile(Write("black.svg", QByteArray(svg).replace("%1", "#000"))), 1);
    ASSERT_EQ(striped.ImportFile(Write("striped.svg", QByteArray(svg).replace("%1", "url(#s)"))), 1);
    std::vector<std::vector<Pt2d>> area;
    ASSERT_TRUE(striped.GetPaintedArea(area));
    ASSERT_NEAR(LoopsArea(area), 0.5 * std::numbers::pi * 100, 2.0);
    const size_t size = RecordSize(striped);
    EXPECT_LT(double(size), 1.2 * double(RecordSize(black)));
    CRecordWriter w;
    ASSERT_EQ(striped.Write(w), 1);
    CRecordReader r(w.GetData());
    int res = -1;
    std::unique_ptr<CEntity> back(gf_ReadEntity(r, &res));
    ASSERT_EQ(res, READENT_OK);
    EXPECT_EQ(RecordSize(*back), size);
    ASSERT_TRUE(back->GetPaintedArea(area));
    EXPECT_NEAR(LoopsArea(area), 0.5 * std::numbers::pi * 100, 2.0);
}

// A record that kept each painted element with its own copy of its outlines still reads: a black
// square with a white one cut from it.
TEST_F(EntVectorFileTest, RecordsThatKeptEachElementsOwnOutlinesStillRead)
{
    const auto square = [](double lo, double hi) {
        const Pt2d pts[] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}};
        CSectChain c;
        c.AddSectToTail(new CSectLine2d(5, pts));
        c.SetCloseFlag(1);
        return c;
    };
    CRecordWriter w;
    ASSERT_EQ(CEntVectorFile().WriteOwn(w), 1);
    w.BeginRecord(1);
    w.WriteU32(2);
    for (const auto& [lo, hi, clear] : {std::tuple{0.0, 20.0, 0}, {5.0, 15.0, 1}}) {
        w.WriteU8(0);   // non-zero, no clip
        w.WriteU8(quint8(clear));
        w.WriteU32(1);
        w.BeginRecord(1);
        CEntCurve2d::WriteChain(w, square(lo, hi));
        w.EndRecord();
    }
    w.EndRecord();
    CRecordReader r(w.GetData());
    CEntVectorFile e;
    ASSERT_EQ(e.ReadOwn(r), 1);
    std::vector<std::vector<Pt2d>> area;
    ASSERT_TRUE(e.GetPaintedArea(area));
    EXPECT_NEAR(LoopsArea(area), 300, 1e-6);
}

// A saved painted outline holds what an import can give: an elliptic section going round once
// and points within the import's range. A record that says otherwise is refused as damaged
// instead of being painted (round and round, or flattened far out) when the document opens.
// Painted outlines beyond what a curve draws are refused as damage; those beyond where the
// elements are kept (as an older writer saved them after an edit far out) leave the painted area
// out and the rest of the document reads.
TEST_F(EntVectorFileTest, SavedPaintedOutlinesBeyondWhatACurveDrawsAreRefused)
{
    // Every number of the record within rounding of from becomes to; how many did.
    const auto patch = [](QByteArray& data, double from, double to) {
        int n = 0;
        for (qsizetype i = 0; i + 8 <= data.size(); ++i) {
            double v;
            std::memcpy(&v, data.constData() + i, sizeof v);
            if (std::fabs(v - from) <= 1e-9 * std::fabs(from)) {
                std::memcpy(data.data() + i, &to, sizeof to);
                ++n;
            }
        }
        return n;
    };
    const struct
    {
        const char* name;
        QByteArray svg;
        double from, to;   // a number of the saved record and what it is changed to
        bool read, painted;
    } cases[] = {
        {"an ellipse as saved", "<ellipse cx='10' cy='10' rx='5' ry='3'/>", 0, 0, true, true},
        {"an elliptic section of sweep 1e4", "<ellipse cx='10' cy='10' rx='5' ry='3'/>", 2 * std::numbers::pi, 1e4, false, false},
        {"a bezier control point at 3.5e184", "<path d='M0 0C7.25 0 10 10 0 10Z'/>", 7.25, 3.5e184, false, false},
        {"a bezier control point past the import's range", "<path d='M0 0C7.25 0 10 10 0 10Z'/>", 7.25, 2e7, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEntVectorFile e;
        ASSERT_EQ(e.ImportFile(Write("e.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='20mm' "
                                              "viewBox='0 0 20 20'>" + c.svg + "</svg>")), 1);
        CRecordWriter w;
        ASSERT_EQ(e.Write(w), 1);
        QByteArray data = w.GetData();
        if (c.from != c.to)
            ASSERT_GT(patch(data, c.from, c.to), 0);
        CRecordReader r(data);
        int res = -1;
        std::unique_ptr<CEntity> back(gf_ReadEntity(r, &res));
        EXPECT_EQ(res, c.read ? READENT_OK : READENT_DAMAGED);
        std::vector<std::vector<Pt2d>> area;
        if (back)
            EXPECT_EQ(back->GetPaintedArea(area), c.painted);
    }
}

TEST_F(EntVectorFileTest, DocumentFileKeepsTheEntityWithItsCurvesAndSettings)
{
    CFennix doc;
    gf_SetFennix(&doc);
    auto* e = new CEntVectorFile;
    ASSERT_EQ(e->ImportFile(Write("a.plt", HpglRect(0, 0))), 1);
    e->SetFlag(VF_DYNAMIC | VF_FIXSIZEX);
    e->m_dWidth = 12;
    e->InsertToChildTail(&doc);
    e->UpdateBox(UPDATEBOX_TREE);
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen(doc, m_dir.filePath("doc.tlx")));
    ASSERT_EQ(doc.GetChildCnt(), 1);
    const auto* v = static_cast<const CEntVectorFile*>(doc.GetChildHead());
    ASSERT_EQ(v->GetType(), ENT_VECTORFILE);
    EXPECT_EQ(v->GetFlag(), unsigned(VF_DYNAMIC | VF_FIXSIZEX));
    EXPECT_EQ(v->m_dWidth, 12);
    EXPECT_EQ(v->GetChildCnt(), 1);
    ExpectBox(v->GetBox(), 0, 0, 10, 5);
    doc.DestoryAll();
    gf_SetFennix(nullptr);
}

// Every document the program saves opens again: a node edited far out (20 km along x, 12 km
// along y, or 100 mm in a file scaled down a million times) takes the painted elements beyond
// where they are kept; the file is saved and opens with its curves as edited, its painted area
// left out with a note (as it already filled as drawn). An edit within reach keeps the area.
TEST_F(EntVectorFileTest, AFileEditedFarOutSavesAndOpensAgain)
{
    const QString svg = Write("sq.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10mm' height='10mm' "
                                        "viewBox='0 0 10 10'><path d='M0,0 H10 V10 H0 Z'/></svg>");
    const struct { const char* name; double scale; Pt2d to; bool kept; } cases[] = {
        {"a corner moved to 20 km", 1.0, Pt2d(2e7, -10), false},
        {"a corner moved 12,000 m along y", 1.0, Pt2d(10, 1.2e7), false},
        {"a file scaled far down, a corner moved to 100 mm", 1e-6, Pt2d(100, 100), false},
        {"a corner moved 2 mm", 1.0, Pt2d(12, -12), true},
    };
    CFennix doc;
    gf_SetFennix(&doc);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* file = new CEntVectorFile;
        ASSERT_EQ(file->ImportFile(svg), 1);
        if (c.scale != 1.0) {
            CMatrix2d m;
            m.Scale(0, 0, c.scale, c.scale);
            ASSERT_TRUE(file->CanTransform(m));
            file->Transform(m);
        }
        CEntity* square = file->GetChildHead();
        NodePosParam node;
        node.m_pEnt = square;
        node.m_pSect = square->GetSectChain()->GetSectHead();
        node.m_nNode = 2;
        ASSERT_TRUE(file->MoveNode(node, c.to));
        file->InsertToChildTail(&doc);
        file->UpdateBox(UPDATEBOX_TREE);
        const QString tlx = m_dir.filePath("far.tlx");
        QStringList notes;
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(doc, tlx, &notes));
        ASSERT_EQ(doc.GetChildCnt(), 1);
        const CEntity* back = doc.GetChildHead();
        EXPECT_LT(back->GetChildHead()->GetSectChain()->GetSectHead()->GetNode(2).Distance(c.to), 1e-6 * c.to.Length());
        std::vector<std::vector<Pt2d>> area;
        EXPECT_EQ(back->GetPaintedArea(area), c.kept);
        EXPECT_EQ(notes.join(' ').contains("too far"), !c.kept) << notes.join(' ').toStdString();
        // Saved again as it was read.
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(doc, tlx));
        doc.DestoryAll();
    }
    gf_SetFennix(nullptr);
}

// The placement follows every transformation: one that would take it past what a document keeps
// (scaled down twice by 1e-100) is refused, so the file stays one that saves and opens.
TEST_F(EntVectorFileTest, AScaleThePlacementCannotKeepIsRefused)
{
    CEntVectorFile file;
    ASSERT_EQ(file.ImportFile(Write("a.plt", HpglRect(0, 0))), 1);
    CMatrix2d m;
    m.Scale(0, 0, 1e-100, 1e-100);
    ASSERT_TRUE(file.CanTransform(m));
    file.Transform(m);
    EXPECT_FALSE(file.CanTransform(m));
    CRecordWriter w;
    ASSERT_EQ(file.Write(w), 1);
    CRecordReader r(w.GetData());
    int res = -1;
    std::unique_ptr<CEntity> back(gf_ReadEntity(r, &res));
    EXPECT_EQ(res, READENT_OK);
}

TEST_F(EntVectorFileTest, ClipboardBlockCarriesTheEntityAndItsCurves)
{
    CEntVectorFile e;
    ASSERT_EQ(e.ImportFile(Write("a.plt", HpglRect(0, 0) + HpglRect(20, 0))), 1);
    e.SetFlag(VF_DYNAMIC);
    QByteArray block;
    QBuffer out(&block);
    out.open(QIODevice::WriteOnly);
    CEntity* ents[] = {&e};
    ASSERT_EQ(ExportTlxFile(&out, ents, 1), TLXF_OK);
    QBuffer in(&block);
    in.open(QIODevice::ReadOnly);
    CEntGroup group;
    ASSERT_EQ(ImportTlxFile(&in, &group), TLXF_OK);
    ASSERT_EQ(group.GetChildCnt(), 1);
    const auto* v = static_cast<const CEntVectorFile*>(group.GetChildHead());
    ASSERT_EQ(v->GetType(), ENT_VECTORFILE);
    EXPECT_EQ(v->GetChildCnt(), 2);
    EXPECT_TRUE(v->IsDynamic());
    ExpectBox(v->GetBox(), 0, 0, 30, 5);
}

TEST_F(EntVectorFileTest, UnitScaleCarriesTheFixedLengths)
{
    CEntVectorFile e;
    e.m_dWidth = 25.4;
    e.m_dCoorX = 50.8;
    CMatrix2d s;
    s.Scale(0, 0, 1 / 25.4, 1 / 25.4);
    ASSERT_EQ(e.Transform(s), 1);
    EXPECT_NEAR(e.m_dWidth, 1.0, 1e-12);
    EXPECT_NEAR(e.m_dCoorX, 2.0, 1e-12);
    CMatrix2d mv;
    mv.Move(1, 0);
    e.Transform(mv);
    EXPECT_NEAR(e.m_dWidth, 1.0, 1e-12);
}

} // namespace

// Copies of a square piled on each other a little apart: their painted area is worked out with
// its share told, and Cancel there ends the import with nothing.
TEST_F(EntVectorFileTest, PilingUpPaintedCopiesShowsProgressAndSeesCancel)
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='20mm' viewBox='0 0 20 20'>";
    for (int i = 0; i < 300; ++i)
        svg += "<rect x='" + QByteArray::number(1 + 0.5 * std::fmod(i * 0.618034, 1.0), 'f', 6) + "' y='"
               + QByteArray::number(1 + 0.5 * std::fmod(i * 0.414214, 1.0), 'f', 6) + "' width='10' height='10'/>";
    const QString path = Write("piled.svg", svg + "</svg>");
    std::vector<double> shares;
    VecReadOptions opt;
    opt.m_progress = [&shares](double share) {
        shares.push_back(share);
        return true;
    };
    CEntVectorFile whole;
    ASSERT_TRUE(whole.ImportFile(path, opt));
    std::vector<double> told;
    for (const double s : shares)
        if (s >= 0)
            told.push_back(s);
    ASSERT_GE(told.size(), 10u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_LE(told.back(), 1.0);
    std::vector<std::vector<Pt2d>> area;
    ASSERT_TRUE(whole.GetPaintedArea(area));
    EXPECT_EQ(area.size(), 1u);

    // Cancel as soon as the painting tells its share: a new entity stays empty, one read before
    // keeps its curves and its painted area.
    opt.m_progress = [](double share) { return share < 0; };
    CEntVectorFile cut;
    EXPECT_FALSE(cut.ImportFile(path, opt));
    EXPECT_EQ(cut.GetLastError(), VECERR_CANCELLED);
    EXPECT_EQ(cut.GetChildCnt(), 0);
    const int kids = whole.GetChildCnt();
    EXPECT_FALSE(whole.ImportFile(path, opt));
    EXPECT_EQ(whole.GetChildCnt(), kids);
    std::vector<std::vector<Pt2d>> kept;
    ASSERT_TRUE(whole.GetPaintedArea(kept));
    EXPECT_EQ(kept, area);
}

// The steps after the read (joining, cleaning, the look for repeated outlines) see Cancel too: a
// DXF of parallel lines from one x, with Cancel pressed once the reader has told all its shares,
// ends with nothing.
TEST_F(EntVectorFileTest, CancelAfterTheReadStillEndsTheImport)
{
    QByteArray dxf = "0\nSECTION\n2\nENTITIES\n";
    for (int k = 0; k < 3000; ++k)
        dxf += "0\nLINE\n8\n0\n10\n0\n20\n" + QByteArray::number(k * 0.05) + "\n11\n60\n21\n" + QByteArray::number(k * 0.05) + "\n";
    const QString path = Write("lines.dxf", dxf + "0\nENDSEC\n0\nEOF\n");
    const int interval = CVecBuilder::SetProgressInterval(0);
    int readCalls = 0;
    VecReadOptions opt;
    opt.m_progress = [&readCalls](double) { return ++readCalls > 0; };
    VecReadResult read;
    ASSERT_TRUE(CVecImport::ReadFile(path, opt, read));
    for (const unsigned flag : {0u, unsigned(VF_AUTOCONNECT | VF_OPTIMIZE)}) {
        SCOPED_TRACE(flag);
        int calls = 0;
        opt.m_progress = [&](double) { return ++calls <= readCalls; };
        CEntVectorFile e;
        e.SetFlag(flag);
        EXPECT_FALSE(e.ImportFile(path, opt));
        EXPECT_EQ(e.GetLastError(), VECERR_CANCELLED);
        EXPECT_EQ(e.GetChildCnt(), 0);
    }
    CVecBuilder::SetProgressInterval(interval);
}

// Linking each painted outline to the child that draws it sees Cancel while it runs, before the
// painting (which tells its share) begins; Cancel there ends the import with nothing, the
// curves joined and cleaned or not.
TEST_F(EntVectorFileTest, CancelWhileLinkingThePaintedOutlinesEndsTheImport)
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>";
    for (int k = 0; k < 2000; ++k)
        svg += "<rect x='" + QByteArray::number(k % 50 * 2) + "' y='" + QByteArray::number(k / 50 * 2) + "' width='1' height='1'/>";
    const QString path = Write("tiles.svg", svg + "</svg>");
    const int interval = CVecBuilder::SetProgressInterval(0);
    for (const unsigned flag : {0u, unsigned(VF_AUTOCONNECT | VF_OPTIMIZE)}) {
        SCOPED_TRACE(flag);
        // The calls of the read and of making the children come first.
        int before = 0;
        VecReadOptions opt;
        opt.m_progress = [&before](double) { return ++before > 0; };
        VecReadResult read;
        ASSERT_TRUE(CVecImport::ReadFile(path, opt, read));
        CEntVectorFile::MakeContent(read.m_chains, flag, 0.001, nullptr, nullptr, [&before]() { return ++before > 0; });
        int calls = 0;
        double cancelledAt = 0.0;
        opt.m_progress = [&](double share) {
            cancelledAt = share;
            return ++calls <= before;
        };
        CEntVectorFile e;
        e.SetFlag(flag);
        EXPECT_FALSE(e.ImportFile(path, opt));
        EXPECT_EQ(e.GetLastError(), VECERR_CANCELLED);
        EXPECT_EQ(e.GetChildCnt(), 0);
        EXPECT_EQ(calls, before + 1);
        EXPECT_LT(cancelledAt, 0.0) << "busy, not a share of the painting";
    }
    CVecBuilder::SetProgressInterval(interval);
}

// The preview's time budget holds for the painting too: a file read well within it whose
// painted area takes far longer (plates under one gradient of hundreds of stripes, turned)
// ends at the budget with nothing instead of when the painting is done.
TEST_F(EntVectorFileTest, APaintingPastTheTimeBudgetGivesUp)
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='35mm' height='10mm' viewBox='0 0 35 10'><defs>"
                     "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='0.06' spreadMethod='repeat' "
                     "gradientTransform='rotate(30)'><stop offset='0.5' stop-color='#000'/>"
                     "<stop offset='0.5' stop-color='#fff'/></linearGradient></defs>";
    for (int i = 0; i < 10; ++i)
        svg += "<rect y='" + QByteArray::number(i * 0.2) + "' width='35' height='5' fill='url(#g)'/>";
    const QString path = Write("heavy.svg", svg + "</svg>");
    VecReadOptions opt;
    opt.m_nTimeBudgetMs = 300;
    VecReadResult read;
    ASSERT_TRUE(CVecImport::ReadFile(path, opt, read));
    CEntVectorFile e;
    EXPECT_FALSE(e.ImportFile(path, opt));
    EXPECT_EQ(e.GetLastError(), VECERR_BUDGET);
    EXPECT_EQ(e.GetChildCnt(), 0);
}
