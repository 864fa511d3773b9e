#include "platform/fennix/model/TlxFile.h"

#include "tests/platform/fennix/ModelTestUtil.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntEllpise2d.h"
#include "platform/fennix/model/EntExtAxis.h"
#include "platform/fennix/model/EntFlyMoveDist.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntGuideLine.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/model/EntInput.h"
#include "platform/fennix/model/EntOutput.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/EntPolygon2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/fennix/text/VarText.h"
#include "platform/imbrel/DIB.h"
#include "tests/support/TolvexTest.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <functional>
#include <limits>
#include <memory>

namespace {

QByteArray EntBytes(const CEntity& e)
{
    CRecordWriter w;
    EXPECT_EQ(e.Write(w), 1);
    return w.GetData();
}

// The document's entities and guide lines as bytes.
QByteArray TreeBytes(const CFennix& doc)
{
    CRecordWriter w;
    for (const CEntity* c = doc.GetChildHead(); c; c = c->GetNext())
        c->Write(w);
    for (const CEntity* g = doc.GetGuildLineHead(); g; g = g->GetNext())
        g->Write(w);
    return w.GetData();
}

// The same with the pens.
QByteArray DocBytes(const CFennix& doc)
{
    CRecordWriter w;
    doc.GetPenBox()->Write(w);
    return TreeBytes(doc) + w.GetData();
}

// Gives the bytes before the checksum a correct checksum again.
QByteArray WithCrc(QByteArray body)
{
    gf_AppendCrc32(body);
    return body;
}

QByteArray WithoutCrc(const QByteArray& file)
{
    return file.left(file.size() - 4);
}

constexpr quint32 Tag(const char (&s)[5])
{
    return quint32(quint8(s[0])) | quint32(quint8(s[1])) << 8 | quint32(quint8(s[2])) << 16 |
           quint32(quint8(s[3])) << 24;
}

// A document file made of the given records (magic, version, records, CRC).
QByteArray CraftDoc(const std::function<void(CRecordWriter&)>& records, quint32 version = 1)
{
    CRecordWriter w;
    w.WriteU32(Tag("TLXD"));
    w.WriteU32(version);
    records(w);
    return WithCrc(w.GetData());
}

// An entity's record with its own sub-record (tag 2) renamed to a tag no reader knows: four
// bytes changed, as damage would.
QByteArray WithoutOwn(const QByteArray& record)
{
    CRecordReader r(record);
    quint32 type = 0;
    CRecordReader body;
    EXPECT_TRUE(r.ReadRecord(type, body));
    CRecordWriter w;
    w.BeginRecord(type);
    while (!body.IsAtEnd()) {
        quint32 tag = 0;
        CRecordReader sub;
        EXPECT_TRUE(body.ReadRecord(tag, sub));
        QByteArray bytes(sub.GetRemain(), '\0');
        sub.ReadBytes(bytes.data(), bytes.size());
        w.BeginRecord(tag == 2 ? 0x7F : tag);
        w.WriteBytes(bytes.constData(), bytes.size());
        w.EndRecord();
    }
    w.EndRecord();
    return w.GetData();
}

// An entity kind whose data cannot be written.
class CUnwritable : public CEntity
{
public:
    ENTITY_COPY_IMPL(CUnwritable)
    int GetType() const override { return 0x7E00; }
    int WriteOwn(CRecordWriter&) const override { return 0; }
};

// A fill group that counts the fills it makes.
class CCountingFill : public CEntFillGroup
{
public:
    static constexpr int TYPE = 0x7E01;
    ENTITY_COPY_IMPL(CCountingFill)
    int GetType() const override { return TYPE; }
    int ReFill() override
    {
        ++s_nFills;
        std::vector<FillPath> none;
        SetFillPaths(none);
        return 0;
    }
    int WriteOwn(CRecordWriter&) const override { return 1; }
    int ReadOwn(CRecordReader&) override
    {
        SetFillStale();
        return 1;
    }
    static int s_nFills;
};
int CCountingFill::s_nFills = 0;
REGISTER_ENTITY_KIND(CCountingFill, CCountingFill::TYPE)

class TlxFileTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        doc.SetUndoMgr(&undo);
        gf_SetFennix(&doc);
        gf_SetUndoMgr(&undo);
    }
    void TearDown() override
    {
        gf_SetUndoMgr(nullptr);
        gf_SetFennix(nullptr);
        TolvexTest::TearDown();
    }

    QString Path(const QString& name) const { return workDir.filePath(name); }

    void Add(CEntity* e)
    {
        e->UpdateBox(UPDATEBOX_TREE);
        ASSERT_EQ(e->InsertToChildTail(&doc), 1);
    }

    // One entity of every kind, containers with children, locked (one of them deep in a group)
    // and hidden ones, changed pens and guide lines.
    void FillEveryKind()
    {
        const Pt2d pts[3] = {Pt2d(1, 2), Pt2d(-4, 7), Pt2d(3, -5)};
        Add(new CEntPoint2d(pts, 3));
        Add(MakeRect(0, 0, 10, 5, 2));
        Add(new CEntRect2d(Pt2d(20, 0), Pt2d(40, 12)));
        Add(new CEntCircle2d(Pt2d(3, 4), Pt2d(3, 9)));
        auto* ell = new CEntEllpise2d(Pt2d(-10, -5), Pt2d(20, 15));
        ell->SetAngles(0.5, 4.0, 0);
        ell->ReCalcCurve();
        Add(ell);
        auto* star = new CEntPolygon2d(Pt2d(0, 0), Pt2d(30, 20));
        star->m_nFlag = CEntPolygon2d::POLYF_STAR;
        star->m_nEdgeNum = 7;
        star->ReCalcCurve();
        Add(star);

        auto* group = new CEntGroup(QStringLiteral("grp"));
        MakeLine(Pt2d(0, 0), Pt2d(5, 5))->InsertToChildTail(group);
        auto* inner = new CEntGroup;
        CEntity* lockedChild = MakeRect(1, 1, 2, 2, 4);
        lockedChild->Lock(1);
        lockedChild->InsertToChildTail(inner);
        inner->InsertToChildTail(group);
        Add(group);

        auto* hatch = new CEntHatchGroup;
        hatch->m_hatchParam[0].m_bEnable = 1;
        hatch->m_hatchParam[0].m_dLineDist = 0.5;
        MakeRect(50, 50, 60, 60)->InsertToChildTail(hatch);
        hatch->ReHatchFill();
        Add(hatch);
        auto* combine = new CEntCombine;
        MakeRect(70, 0, 80, 10)->InsertToChildTail(combine);
        MakeRect(72, 2, 78, 8)->InsertToChildTail(combine);
        Add(combine);
        CSpiralHatchParam sp;
        sp.m_nPen = 9;
        auto* spiral = new CEntSpiralHatchGroup(sp);
        MakeRect(90, 0, 100, 10)->InsertToChildTail(spiral);
        spiral->ReSpiralHatchFill(0.01);
        Add(spiral);

        Add(new CEntTimer(12.5));
        auto* input = new CEntInput;
        input->m_nMustOn = 0x8001;
        input->SetPrompt(QStringLiteral("Insert part"));
        Add(input);
        auto* output = new CEntOutput;
        output->m_nOutPort = 3;
        output->UpdateName();
        Add(output);
        Add(new CEntExtAxis);
        auto* fly = new CEntFlyMoveDist;
        fly->m_dDist = 250.25;
        fly->UpdateName();
        Add(fly);
        // A bitmap with every pixel different, so a lossy record would show.
        QImage pic(7, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                pic.setPixel(x, y, qRgb(x * 30, y * 80, x * y * 10));
        auto* bmp = new CEntBitmap;
        ASSERT_EQ(bmp->Create(pic, Pt2d(-5, 2)), 1);
        bmp->m_nScanFlags = CEntBitmap::BMP_INVERT | CEntBitmap::BMP_BIDIR;
        bmp->m_nFlags = CEntBitmap::BMPFIX_DYNAMIC | CEntBitmap::BMPFIX_DPI;
        bmp->m_dAccDist = 0.25;
        bmp->m_greyTable[7] = 99;
        bmp->m_nCurvePoints = 3;
        bmp->m_curvePoints[2] = {128, 40};
        bmp->SetFileName(QStringLiteral("pic.png"));
        Add(bmp);

        CEntity* locked = MakeRect(-20, -20, -10, -10, 1);
        Add(locked);
        doc.BeginLock();
        doc.LockEntity(locked, 1);
        doc.EndLock();
        CEntity* hidden = MakeLine(Pt2d(-30, 0), Pt2d(-25, 3));
        hidden->Hide(1);
        Add(hidden);

        doc.AddGuildLine(new CEntGuideLine(12.5, 'H'));
        doc.AddGuildLine(new CEntGuideLine(-3.0, 'V'));
        doc.GetPenBox()->SetColor(5, 0xff123456);
        doc.GetPenBox()->SetName(5, QStringLiteral("Outline"));
        doc.UpdataBoundBox(0);
    }

    // A small document for the damage tests.
    void FillSmall()
    {
        Add(MakeRect(0, 0, 10, 5, 2));
        Add(new CEntCircle2d(Pt2d(3, 4), Pt2d(3, 9)));
        doc.AddGuildLine(new CEntGuideLine(1.0, 'H'));
    }

    QByteArray SaveBytes(int flags = 0)
    {
        const QString p = Path(QStringLiteral("doc.tlx"));
        EXPECT_EQ(SaveTlxFile(p, "ann", "2024-05-01", "note", flags), 0);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Opens bytes as a file; the document and the strings must stay as they were on failure.
    int OpenBytes(const QByteArray& data)
    {
        const QString p = Path(QStringLiteral("crafted.tlx"));
        EXPECT_TRUE(workDir.writeFile(QStringLiteral("crafted.tlx"), data));
        const QByteArray before = TreeBytes(doc);
        const CPenBox pens = *doc.GetPenBox();
        QString a = "A", d = "D", c = "C";
        const int res = OpenTlxFile(p, a, d, c);
        if (res != 0) {
            EXPECT_EQ(TreeBytes(doc), before);
            EXPECT_TRUE(*doc.GetPenBox() == pens);
            EXPECT_EQ(a + d + c, QStringLiteral("ADC"));
        }
        return res;
    }

    CUndoMgr undo;
    CFennix doc;
};

} // namespace

// Every kind with its children, flags, pens and guide lines comes back, and a second save of
// the loaded document gives the same bytes.
TEST_F(TlxFileTest, RoundTripEveryKind)
{
    FillEveryKind();
    const QByteArray saved = DocBytes(doc);
    const QString p1 = Path("one.tlx");
    ASSERT_EQ(SaveTlxFile(p1, "Ann", "2024-05-01", QStringLiteral("line 1\nline 2 \u00e9"),
                          TLXSAVE_PREVIEW), 0);

    // Something to undo, picks and a modified flag that the open must clear.
    doc.BeginUndo("move");
    doc.GetChildHead()->UD_Modify();
    doc.EndUndo();
    doc.BeginPick();
    doc.PickEntity(doc.GetChildHead(), 1);
    doc.EndPick();
    doc.SetModifyFlag(1);
    doc.DestoryAll();
    doc.GetPenBox()->CreateDefaultPens();
    Add(MakeLine(Pt2d(0, 0), Pt2d(1, 1)));
    doc.BeginUndo("add");
    MakeLine(Pt2d(0, 0), Pt2d(2, 2))->UD_AddToChildTail(&doc);
    doc.EndUndo();
    ASSERT_TRUE(undo.CanUndo());

    CRecordingWnd wnd;
    QString a, d, c;
    ASSERT_EQ(OpenTlxFile(p1, a, d, c), 0);
    EXPECT_EQ(a, "Ann");
    EXPECT_EQ(d, "2024-05-01");
    EXPECT_EQ(c, QStringLiteral("line 1\nline 2 \u00e9"));
    EXPECT_EQ(DocBytes(doc), saved);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_EQ(doc.GetModifyFlag(), 0);
    EXPECT_EQ(doc.GetPickCount(), 0);
    EXPECT_EQ(doc.GetLockCount(), 2) << "the locked child of a group is listed too";
    EXPECT_EQ(doc.GetGuildLineCount(), 2);
    EXPECT_EQ(doc.GetPenBox()->GetColor(5), 0xff123456u);
    EXPECT_FALSE(doc.GetBox().IsEmpty());
    ASSERT_FALSE(wnd.msgs.empty());
    EXPECT_EQ(wnd.msgs[wnd.msgs.size() - 2].msg, WM_ENT_LISTRESET);
    EXPECT_EQ(wnd.msgs.back().msg, WM_ENT_PICKCHANGED);

    const QString p2 = Path("two.tlx");
    ASSERT_EQ(SaveTlxFile(p2, "Ann", "2024-05-01", QStringLiteral("line 1\nline 2 \u00e9"),
                          TLXSAVE_PREVIEW), 0);
    EXPECT_EQ(workDir.readFile("two.tlx"), workDir.readFile("one.tlx"));
}

// Each result code from a crafted file; a failed open changes nothing.
TEST_F(TlxFileTest, ResultCodesOfCraftedFiles)
{
    FillSmall();
    const QByteArray good = SaveBytes();
    CEntGuideLine guide(1.0, 'H');
    CEntGroup groupWithGuide;
    guide.GetTreeCopy()->InsertToChildTail(&groupWithGuide);

    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x10);
    QByteArray newer = WithoutCrc(good);
    qToLittleEndian<quint32>(2, newer.data() + 4);
    QByteArray zero = WithoutCrc(good);
    qToLittleEndian<quint32>(0, zero.data() + 4);

    struct Case
    {
        const char* name;
        QByteArray data;
        int expected;
    };
    const Case cases[] = {
        {"text file", QByteArray("just some text, not a document\n"), TLXF_FORMAT},
        {"shorter than a header", QByteArray("TLX"), TLXF_FORMAT},
        {"empty", QByteArray(), TLXF_FORMAT},
        {"newer version", WithCrc(newer), TLXF_VERSION},
        {"newer version, stale checksum", newer + QByteArray(4, '\0'), TLXF_VERSION},
        {"version 0", WithCrc(zero), TLXF_FORMAT},
        {"one flipped bit", flipped, TLXF_CRC},
        {"cut short", good.left(good.size() - 10), TLXF_CRC},
        {"record longer than the file",
         WithCrc(WithoutCrc(good) + QByteArray::fromHex("494e464fffffff00")), TLXF_FORMAT},
        {"no entity list", CraftDoc([](CRecordWriter&) {}), TLXF_FORMAT},
        {"two entity lists", CraftDoc([](CRecordWriter& w) {
             for (int i = 0; i < 2; ++i) {
                 w.BeginRecord(Tag("ENTS"));
                 w.WriteU32(0);
                 w.EndRecord();
             }
         }), TLXF_FORMAT},
        {"count the list cannot hold", CraftDoc([](CRecordWriter& w) {
             w.BeginRecord(Tag("ENTS"));
             w.WriteU32(0x10000000);
             w.EndRecord();
         }), TLXF_MEMORY},
        {"count above the entities", CraftDoc([](CRecordWriter& w) {
             w.BeginRecord(Tag("ENTS"));
             w.WriteU32(2);
             std::unique_ptr<CEntity>(MakeLine(Pt2d(0, 0), Pt2d(1, 1)))->Write(w);
             w.WriteBytes("12345678", 8);
             w.EndRecord();
         }), TLXF_FORMAT},
        {"bytes after the entities", CraftDoc([](CRecordWriter& w) {
             w.BeginRecord(Tag("ENTS"));
             w.WriteU32(0);
             w.WriteU32(7);
             w.EndRecord();
         }), TLXF_FORMAT},
        {"guide line inside a group", CraftDoc([&](CRecordWriter& w) {
             w.BeginRecord(Tag("ENTS"));
             w.WriteU32(1);
             groupWithGuide.Write(w);
             w.EndRecord();
         }), TLXF_FORMAT},
        {"entity in the guide-line list", CraftDoc([](CRecordWriter& w) {
             w.BeginRecord(Tag("ENTS"));
             w.WriteU32(0);
             w.EndRecord();
             w.BeginRecord(Tag("GUID"));
             w.WriteU32(1);
             std::unique_ptr<CEntity>(MakeLine(Pt2d(0, 0), Pt2d(1, 1)))->Write(w);
             w.EndRecord();
         }), TLXF_FORMAT},
        {"damaged pens", CraftDoc([](CRecordWriter& w) {
             w.BeginRecord(CPenBox::RECORD_TAG);
             w.WriteU32(0xFFFFFFFF);
             w.EndRecord();
             w.BeginRecord(Tag("ENTS"));
             w.WriteU32(0);
             w.EndRecord();
         }), TLXF_FORMAT},
        {"damaged information", CraftDoc([](CRecordWriter& w) {
             w.BeginRecord(Tag("INFO"));
             w.WriteU32(100);
             w.EndRecord();
             w.BeginRecord(Tag("ENTS"));
             w.WriteU32(0);
             w.EndRecord();
         }), TLXF_FORMAT},
    };
    for (const Case& cs : cases)
        EXPECT_EQ(OpenBytes(cs.data), cs.expected) << cs.name;

    QString a, d, c;
    EXPECT_EQ(OpenTlxFile(Path("missing.tlx"), a, d, c), TLXF_READ);
    gf_SetFennix(nullptr);
    EXPECT_NE(OpenTlxFile(Path("doc.tlx"), a, d, c), 0);
}

// Records and entity kinds this version does not know are skipped.
TEST_F(TlxFileTest, UnknownRecordsAndKindsAreSkipped)
{
    const QByteArray data = CraftDoc([](CRecordWriter& w) {
        w.BeginRecord(Tag("XTRA"));
        w.WriteU32(42);
        w.EndRecord();
        w.BeginRecord(Tag("ENTS"));
        w.WriteU32(3);
        std::unique_ptr<CEntity>(MakeLine(Pt2d(0, 0), Pt2d(1, 1)))->Write(w);
        w.BeginRecord(0x7D00);   // no such kind
        w.WriteU32(1);
        w.EndRecord();
        std::unique_ptr<CEntity>(MakeRect(0, 0, 1, 1))->Write(w);
        w.EndRecord();
    });
    ASSERT_EQ(OpenBytes(data), 0);
    ASSERT_EQ(doc.GetChildCnt(), 2);
    EXPECT_EQ(doc.GetChildHead()->GetType(), ENT_CURVE);
}

// A document without a pen record gets the default pens, not the previous document's.
TEST_F(TlxFileTest, FileWithoutPensGetsTheDefaultPens)
{
    doc.GetPenBox()->SetColor(5, 0xff123456);
    doc.GetPenBox()->SetName(5, QStringLiteral("Outline"));
    const QByteArray data = CraftDoc([](CRecordWriter& w) {
        w.BeginRecord(Tag("ENTS"));
        w.WriteU32(1);
        const std::unique_ptr<CEntity> line(MakeLine(Pt2d(0, 0), Pt2d(1, 1)));
        line->Write(w);
        w.EndRecord();
    });
    ASSERT_EQ(OpenBytes(data), 0);
    EXPECT_EQ(doc.GetChildCnt(), 1);
    EXPECT_TRUE(*doc.GetPenBox() == CPenBox());
}

// Cut short or with a bit flipped, a document opens with a non-zero code and leaves the open
// document alone. With the checksum made right again the records themselves are damaged: any
// code may come back, but a failure still changes nothing (checked by OpenBytes).
TEST_F(TlxFileTest, DamagedFilesNeverLoad)
{
    FillSmall();
    const QByteArray good = SaveBytes(TLXSAVE_PREVIEW);
    ASSERT_EQ(OpenBytes(good), 0);
    const qsizetype size = good.size();
    // Every cut in the head and in the tail (entities, guide lines, checksum), a sample between.
    std::vector<qsizetype> cuts;
    for (qsizetype n = 0; n < size; ++n)
        if (n < 400 || n > size - 800 || n % 997 == 0)
            cuts.push_back(n);
    for (qsizetype n : cuts)
        ASSERT_NE(OpenBytes(good.left(n)), 0) << n;

    for (int i = 0; i < 800; ++i) {
        // Half of the flips in the tail, where the entities are.
        const qsizetype at = i % 2 ? size - 1 - (i * 13) % 800 : (qsizetype(i) * 7919) % size;
        QByteArray bad = good;
        bad[at] = char(bad[at] ^ (1 << (i % 8)));
        ASSERT_NE(OpenBytes(bad), 0) << at;
        if (at < size - 4)
            OpenBytes(WithCrc(WithoutCrc(bad)));
    }
}

// A value out of its range (a file element on the last line an int holds) is refused as damaged
// by the reader, and so the writer never reports such a document saved: the old file stays.
TEST_F(TlxFileTest, AValueOutOfItsRangeIsRefusedAsDamaged)
{
    FillSmall();
    const QByteArray old = SaveBytes();
    auto* text = new CEntSuperText;
    text->m_bVarElements = 1;
    auto file = std::make_unique<CTextElementFile>();
    file->m_nCurLine = std::numeric_limits<int>::max();
    text->m_elements.push_back(std::move(file));
    Add(text);
    EXPECT_EQ(SaveTlxFile(Path("doc.tlx"), "", "", "", 0), TLXF_ERROR);
    EXPECT_EQ(workDir.readFile("doc.tlx"), old);
    const QByteArray odd = CraftDoc([text](CRecordWriter& w) {
        w.BeginRecord(Tag("ENTS"));
        w.WriteU32(1);
        text->Write(w);
        w.EndRecord();
    });
    EXPECT_EQ(OpenBytes(odd), TLXF_FORMAT);
}

// An entity whose own record is lost (its tag changed, the checksum made right) is damaged
// where its kind cannot be without it; whatever reads, of every kind, is written and read again.
// A document with such a rectangle never opens to a save that would not open.
TEST_F(TlxFileTest, AnEntityThatLostItsOwnRecordNeverSavesWhatCannotOpen)
{
    FillEveryKind();
    for (const CEntity* e = doc.GetChildHead(); e; e = e->GetNext()) {
        SCOPED_TRACE(e->GetType());
        const QByteArray bytes = WithoutOwn(EntBytes(*e));
        CRecordReader r(bytes);
        int res = -1;
        std::unique_ptr<CEntity> read(gf_ReadEntity(r, &res));
        if (!read) {
            EXPECT_EQ(res, READENT_DAMAGED);
            continue;
        }
        CRecordWriter w;
        ASSERT_EQ(read->Write(w), 1);
        CRecordReader again(w.GetData());
        std::unique_ptr<CEntity> back(gf_ReadEntity(again, &res));
        EXPECT_EQ(res, READENT_OK);
    }

    doc.DestoryAll();
    FillSmall();
    auto* rect = new CEntRect2d(Pt2d(20, 0), Pt2d(40, 12));
    Add(rect);
    const QByteArray good = SaveBytes();
    const QByteArray record = EntBytes(*rect);
    const qsizetype at = good.indexOf(record);
    ASSERT_GE(at, 0);
    QByteArray bad = good;
    bad.replace(at, record.size(), WithoutOwn(record));
    ASSERT_EQ(bad.size(), good.size());
    const int opened = OpenBytes(WithCrc(WithoutCrc(bad)));
    if (opened == TLXF_OK) {
        ASSERT_EQ(SaveTlxFile(Path("again.tlx"), "", "", "", 0), TLXF_OK);
        QString a, d, c;
        EXPECT_EQ(OpenTlxFile(Path("again.tlx"), a, d, c), TLXF_OK);
    } else {
        EXPECT_EQ(opened, TLXF_FORMAT);
    }
}

// Saving with the pick flag keeps only the picked top-level entities, in document order.
TEST_F(TlxFileTest, SavePickedOnly)
{
    Add(MakeRect(0, 0, 1, 1));
    CEntity* circle = new CEntCircle2d(Pt2d(3, 4), Pt2d(3, 9));
    Add(circle);
    CEntity* line = MakeLine(Pt2d(0, 0), Pt2d(5, 5));
    Add(line);
    Add(new CEntTimer(3.0));
    doc.BeginPick();
    doc.PickEntity(line, 1);
    doc.PickEntity(circle, 1);
    doc.EndPick();
    const QByteArray circleBytes = EntBytes(*circle);
    const QByteArray lineBytes = EntBytes(*line);

    SaveBytes(TLXSAVE_PICKONLY);
    EXPECT_EQ(doc.GetChildCnt(), 4);
    EXPECT_EQ(doc.GetPickCount(), 2);
    QString a, d, c;
    ASSERT_EQ(OpenTlxFile(Path("doc.tlx"), a, d, c), 0);
    ASSERT_EQ(doc.GetChildCnt(), 2);
    EXPECT_EQ(EntBytes(*doc.GetChildHead()), circleBytes);
    EXPECT_EQ(EntBytes(*doc.GetChildTail()), lineBytes);

    // Nothing picked: an empty document.
    doc.ResetPickParam();
    SaveBytes(TLXSAVE_PICKONLY);
    ASSERT_EQ(OpenTlxFile(Path("doc.tlx"), a, d, c), 0);
    EXPECT_EQ(doc.GetChildCnt(), 0);
}

// A picture has no curves; the preview shows it all the same, in a group too.
TEST_F(TlxFileTest, PreviewShowsBitmaps)
{
    QImage black(20, 10, QImage::Format_Grayscale8);
    black.fill(0);
    auto* group = new CEntGroup;
    auto* bmp = new CEntBitmap;
    ASSERT_EQ(bmp->Create(black, Pt2d(0, 0)), 1);
    bmp->InsertToChildTail(group);
    Add(group);
    ASSERT_EQ(SaveTlxFile(Path("b.tlx"), "", "", "", TLXSAVE_PREVIEW), 0);
    std::unique_ptr<CDIB> dib(GetDibPreview(Path("b.tlx")));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->GetPixelGrayLever(100, 100), 0);
    EXPECT_EQ(dib->GetPixelGrayLever(2, 2), 255);
}

// The information and the preview are read without touching the document.
TEST_F(TlxFileTest, InfoAndPreviewWithoutLoading)
{
    Add(MakeRect(0, 0, 40, 20, 1));
    const QString withPreview = Path("p.tlx");
    const QString without = Path("n.tlx");
    ASSERT_EQ(SaveTlxFile(withPreview, "Ann", "May", "big", TLXSAVE_PREVIEW), 0);
    ASSERT_EQ(SaveTlxFile(without, "Bob", "June", "", 0), 0);
    doc.DestoryAll();

    QString a, d, c;
    ASSERT_EQ(GetTlxFileInfo(withPreview, a, d, c), 0);
    EXPECT_EQ(a + "|" + d + "|" + c, "Ann|May|big");
    ASSERT_EQ(GetTlxFileInfo(without, a, d, c), 0);
    EXPECT_EQ(a + "|" + d + "|" + c, "Bob|June|");
    EXPECT_EQ(doc.GetChildCnt(), 0);

    std::unique_ptr<CDIB> dib(GetDibPreview(withPreview));
    ASSERT_NE(dib, nullptr);
    const QImage& img = dib->GetImage();
    EXPECT_EQ(img.size(), QSize(200, 200));
    // The rectangle is drawn in its pen's colour on white, centred and wider than high.
    const QRgb penColor = doc.GetPenBox()->GetColor(1) | 0xff000000u;
    int minX = 200, maxX = -1, minY = 200, maxY = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) | 0xff000000u) == penColor) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_GT(maxX - minX, 150);
    EXPECT_NEAR(maxY - minY, (maxX - minX) / 2, 3);
    EXPECT_NEAR((minY + maxY) / 2, 100, 2);
    EXPECT_EQ(img.pixel(2, 2) | 0xff000000u, 0xffffffffu);

    EXPECT_EQ(GetDibPreview(without), nullptr);

    // Not a document, or no file: nothing, and the strings stay.
    workDir.writeFile("junk.tlx", QByteArray(64, 'x'));
    a = "keep";
    EXPECT_NE(GetTlxFileInfo(Path("junk.tlx"), a, d, c), 0);
    EXPECT_NE(GetTlxFileInfo(Path("none.tlx"), a, d, c), 0);
    EXPECT_EQ(a, "keep");
    EXPECT_EQ(GetDibPreview(Path("junk.tlx")), nullptr);
    EXPECT_EQ(GetDibPreview(Path("none.tlx")), nullptr);
}

// A failed save returns non-zero and leaves the previous file whole.
TEST_F(TlxFileTest, FailedSaveKeepsTheOldFile)
{
    FillSmall();
    const QByteArray old = SaveBytes(TLXSAVE_PREVIEW);
    Add(new CUnwritable);
    EXPECT_NE(SaveTlxFile(Path("doc.tlx"), "", "", "", TLXSAVE_PREVIEW), 0);
    EXPECT_EQ(workDir.readFile("doc.tlx"), old);

    // Common fields that the reader refuses fail the save too, also inside a group.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        std::function<void(CEntity&)> spoil;
    } fields[] = {
        {"Z", [&](CEntity& e) { e.m_dZ = nan; }},
        {"array spacing X", [&](CEntity& e) { e.m_dArrayDistX = inf; }},
        {"array spacing Y", [&](CEntity& e) { e.m_dArrayDistY = -inf; }},
        {"rotation centre x", [&](CEntity& e) { e.m_ptRotCen.x = nan; }},
        {"rotation centre y", [&](CEntity& e) { e.m_ptRotCen.y = inf; }},
    };
    for (const auto& f : fields) {
        for (const bool nested : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (nested ? " in a group" : ""));
            doc.DestoryAll();
            FillSmall();
            CEntity* rect = MakeRect(0, 0, 1, 1);
            f.spoil(*rect);
            if (nested) {
                auto* group = new CEntGroup;
                rect->InsertToChildTail(group);
                Add(group);
            } else {
                Add(rect);
            }
            EXPECT_NE(SaveTlxFile(Path("doc.tlx"), "", "", "", 0), 0);
            EXPECT_EQ(workDir.readFile("doc.tlx"), old);
        }
    }

    EXPECT_NE(SaveTlxFile(Path("no/such/dir/doc.tlx"), "", "", "", 0), 0);
    EXPECT_NE(SaveTlxFile(QString(), "", "", "", 0), 0);
    gf_SetFennix(nullptr);
    EXPECT_NE(SaveTlxFile(Path("doc.tlx"), "", "", "", 0), 0);
    EXPECT_EQ(workDir.readFile("doc.tlx"), old);
}

// A save reads its bytes back to learn that they open, without making any fill again: a hatch
// saves at the cost of writing it, at every save. Opening makes the fill.
TEST_F(TlxFileTest, ASaveReadsBackWithoutFillingAgain)
{
    FillSmall();
    for (int k = 0; k < 3; ++k) {
        auto* fill = new CCountingFill;
        MakeRect(10 * k, 0, 10 * k + 4, 4)->InsertToChildTail(fill);
        Add(fill);
    }
    CCountingFill::s_nFills = 0;
    ASSERT_EQ(SaveTlxFile(Path("doc.tlx"), "", "", "", TLXSAVE_PREVIEW), TLXF_OK);
    ASSERT_EQ(SaveTlxFile(Path("doc.tlx"), "", "", "", 0), TLXF_OK);
    EXPECT_EQ(CCountingFill::s_nFills, 0);
    QString a, d, c;
    ASSERT_EQ(OpenTlxFile(Path("doc.tlx"), a, d, c), TLXF_OK);
    EXPECT_EQ(CCountingFill::s_nFills, 3);
    EXPECT_EQ(doc.GetChildCnt(), 5);
}

// The writer, the read-back and the opener hold one bound: a document past it is refused
// before anything is written (the old file stays) and one at it saves and opens. 72 curves of
// 1,000 points stand for the 72 of 1,000,000 past a gigabyte, the bound set to their size.
TEST_F(TlxFileTest, ADocumentPastTheFileBoundIsRefusedAndOneAtItOpens)
{
    FillSmall();
    const QByteArray old = SaveBytes();
    std::vector<Pt2d> pts;
    for (int k = 0; k < 1000; ++k)
        pts.push_back(Pt2d(k * 0.01, (k % 7) * 0.1));
    for (int k = 0; k < 72; ++k)
        Add(new CEntCurve2d(pts.data(), int(pts.size())));
    const qint64 bound = SetTlxMaxFileSize(TLX_MAX_FILE_SIZE);
    EXPECT_EQ(bound, qint64(1) << 30);
    ASSERT_EQ(SaveTlxFile(Path("big.tlx"), "", "", "", 0), TLXF_OK);
    const qint64 size = QFileInfo(Path("big.tlx")).size();
    ASSERT_GT(size, 72 * 1000 * 16);
    for (const qint64 limit : {size - 1, size / 2, qint64(100)}) {
        SCOPED_TRACE(limit);
        SetTlxMaxFileSize(limit);
        EXPECT_EQ(SaveTlxFile(Path("doc.tlx"), "", "", "", 0), TLXF_MEMORY);
        EXPECT_EQ(workDir.readFile("doc.tlx"), old);
        // The opener holds the same bound.
        QString a, d, c;
        EXPECT_EQ(OpenTlxFile(Path("big.tlx"), a, d, c), TLXF_MEMORY);
        // And so does the clipboard block (its entities without the document's pens).
        if (limit > size / 2)
            continue;
        std::vector<CEntity*> all;
        for (CEntity* e = doc.GetChildHead(); e; e = e->GetNext())
            all.push_back(e);
        QBuffer clip;
        clip.open(QIODevice::WriteOnly);
        EXPECT_EQ(ExportTlxFile(&clip, all.data(), int(all.size())), TLXF_MEMORY);
    }
    SetTlxMaxFileSize(size);
    EXPECT_EQ(SaveTlxFile(Path("doc.tlx"), "", "", "", 0), TLXF_OK);
    const QByteArray saved = workDir.readFile("doc.tlx");
    EXPECT_EQ(saved.size(), size);
    doc.DestoryAll();
    QString a, d, c;
    EXPECT_EQ(OpenTlxFile(Path("doc.tlx"), a, d, c), TLXF_OK);
    EXPECT_EQ(doc.GetChildCnt(), 2 + 72);
    SetTlxMaxFileSize(TLX_MAX_FILE_SIZE);
}

// A save its reader would refuse names what it refuses: the deepest entity that does not read
// back, inside whatever holds it.
TEST_F(TlxFileTest, ARefusedSaveNamesTheEntity)
{
    FillSmall();
    const QByteArray old = SaveBytes();
    auto* group = new CEntGroup(QStringLiteral("outer"));
    MakeRect(0, 0, 1, 1)->InsertToChildTail(group);
    CEntity* bad = MakeRect(2, 2, 3, 3);
    bad->m_dZ = std::numeric_limits<double>::quiet_NaN();
    bad->InsertToChildTail(group);
    Add(group);
    const CEntity* refused = nullptr;
    EXPECT_EQ(SaveTlxFile(Path("doc.tlx"), "", "", "", 0, &refused), TLXF_ERROR);
    EXPECT_EQ(refused, bad);
    EXPECT_EQ(workDir.readFile("doc.tlx"), old);
    Add(new CUnwritable);
    bad->m_dZ = 0;
    EXPECT_EQ(SaveTlxFile(Path("doc.tlx"), "", "", "", 0, &refused), TLXF_ERROR);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetType(), 0x7E00);
}

// The clipboard block: the entities come back as the group's children// The clipboard block: the entities come back as the group's children, a spare byte after the
// block is ignored, and a damaged block leaves the group as it was.
TEST_F(TlxFileTest, ExportImport)
{
    auto* group = new CEntGroup;
    MakeRect(1, 1, 2, 2)->InsertToChildTail(group);
    std::unique_ptr<CEntity> ents[] = {std::unique_ptr<CEntity>(MakeRect(0, 0, 3, 3, 6)),
                                       std::unique_ptr<CEntity>(group),
                                       std::unique_ptr<CEntity>(new CEntTimer(2.0))};
    CEntity* raw[] = {ents[0].get(), ents[1].get(), ents[2].get()};

    QByteArray block;
    {
        QBuffer buf(&block);
        buf.open(QIODevice::WriteOnly);
        ASSERT_EQ(ExportTlxFile(&buf, raw, 3), 0);
    }
    const QByteArray clip = block + QByteArray(1, '\0');   // the spare byte
    {
        QBuffer buf;
        buf.setData(clip);
        buf.open(QIODevice::ReadOnly);
        CEntGroup into;
        ASSERT_EQ(ImportTlxFile(&buf, &into), 0);
        EXPECT_EQ(buf.pos(), block.size());
        ASSERT_EQ(into.GetChildCnt(), 3);
        CEntity* c = into.GetChildHead();
        for (const auto& e : ents) {
            EXPECT_EQ(EntBytes(*c), EntBytes(*e));
            c = c->GetNext();
        }
        EXPECT_FALSE(into.GetBox().IsEmpty());
    }

    CEntity* none[] = {nullptr};
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_NE(ExportTlxFile(&out, none, 1), 0);
    EXPECT_EQ(out.size(), 0);

    QByteArray flipped = block;
    flipped[20] = char(flipped[20] ^ 1);
    QByteArray newer = block;
    qToLittleEndian<quint32>(9, newer.data() + 4);
    struct Case
    {
        const char* name;
        QByteArray data;
        int expected;
    };
    const Case cases[] = {
        {"cut in the header", block.left(7), TLXF_FORMAT},
        {"cut in the payload", block.left(block.size() - 5), TLXF_FORMAT},
        {"flipped", flipped, TLXF_CRC},
        {"newer", newer, TLXF_VERSION},
        {"not a block", QByteArray(40, 'z'), TLXF_FORMAT},
        {"huge length", QByteArray::fromHex("544c584301000000ffffffff"), TLXF_MEMORY},
    };
    for (const Case& cs : cases) {
        QBuffer buf;
        buf.setData(cs.data);
        buf.open(QIODevice::ReadOnly);
        CEntGroup into;
        MakeLine(Pt2d(0, 0), Pt2d(1, 0))->InsertToChildTail(&into);
        EXPECT_EQ(ImportTlxFile(&buf, &into), cs.expected) << cs.name;
        EXPECT_EQ(into.GetChildCnt(), 1) << cs.name;
    }
    QBuffer buf;
    buf.setData(block);
    buf.open(QIODevice::ReadOnly);
    EXPECT_NE(ImportTlxFile(&buf, nullptr), 0);
}
