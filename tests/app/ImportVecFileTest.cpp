// IMPORTVECFILE and its dialog: the entity it adds, the failure path, the boxes the dialog
// keeps in the configuration and its preview.

#include "app/CmdImportVecFile.h"
#include "app/DlgImportVector.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/imbrel/DIB.h"
#include "tests/support/CraftedVectorFiles.h"
#include "tests/support/LongGerber.h"
#include "tests/support/ProgressCancel.h"
#include "tests/support/TolvexTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QWidget>

#include <memory>

namespace {

class ImportVecFileTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        view.resize(200, 100);
        dc.SetWnd(&view);
        dc.SetWndSize(200, 100);
        dm.SetUndoMgr(&undo);
        mgr = std::make_unique<CCmdMgr>(&view);
        mgr->RegisterCmd(new CCmdImportVecFile);
        cfg.m_nDefaultPen = 4;
        gf_SetCfg(&cfg);
        gf_SetDrawDC(&dc);
        gf_SetFennix(&dm);
        gf_SetUndoMgr(&undo);
        gf_SetCmdMgr(mgr.get());
    }
    void TearDown() override
    {
        gf_SetCmdMgr(nullptr);
        gf_SetUndoMgr(nullptr);
        gf_SetFennix(nullptr);
        gf_SetDrawDC(nullptr);
        gf_SetCfg(nullptr);
        mgr.reset();
        TolvexTest::TearDown();
    }

    // A script for the next import dialog: the boxes as given, then choose path (or cancel).
    static void Choose(const QString& path, int center = -1, int inch = -1)
    {
        ExpectModal<CDlgImportVector>([=](CDlgImportVector& d) {
            if (center >= 0)
                d.SetCheck(CDlgImportFileBase::IDC_CHECK_CENTER, center);
            if (inch >= 0)
                d.SetCheck(CDlgImportFileBase::IDC_CHECK_OPTION, inch);
            if (path.isEmpty()) {
                d.reject();
                return;
            }
            d.SetFileName(path);
            d.accept();
        });
    }

    // Imports a file that is refused: its one box's text, with no entity and no step.
    QString Refused(const QString& path)
    {
        Choose(path);
        AnswerBoxes({IDOK});
        mgr->Run(QStringLiteral("IMPORTVECFILE"), 0, 0);
        const QStringList texts = BoxTexts();
        ExpectUiScriptsUsed();
        EXPECT_EQ(dm.GetChildCnt(), 0);
        EXPECT_FALSE(undo.CanUndo());
        EXPECT_EQ(texts.size(), 1);
        const QString text = texts.value(0);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Can not open the vector file %1!").arg(path))) << text.toStdString();
        return text;
    }

    QString Fixture(const QString& name, const QByteArray& data)
    {
        EXPECT_TRUE(workDir.writeFile(name, data));
        return workDir.filePath(name);
    }

    QWidget view;
    CDrawDC dc;
    CFennix dm;
    CUndoMgr undo;
    CTolvexCfg cfg;
    std::unique_ptr<CCmdMgr> mgr;
};

// A 10 x 4 mm rectangle from (10, 20), in HPGL.
const QByteArray RECT = "IN;PU400,800;PD800,800,800,960,400,960,400,800;";

TEST_F(ImportVecFileTest, ImportAddsOnePickedEntityInOneStep)
{
    for (const int center : {0, 1}) {
        SCOPED_TRACE(center);
        const QString path = Fixture("r.plt", RECT);
        Choose(path, center);
        mgr->Run(QStringLiteral("IMPORTVECFILE"), 0, 0);
        ExpectUiScriptsUsed();
        CEntity* e = dm.GetChildTail();
        ASSERT_TRUE(e);
        ASSERT_EQ(e->GetType(), ENT_VECTORFILE);
        EXPECT_EQ(e->GetPen(), 4);
        EXPECT_EQ(e->GetName(), QStringLiteral("r.plt"));
        EXPECT_TRUE(e->IsPicked());
        EXPECT_EQ(static_cast<CEntVectorFile*>(e)->GetFileName(), QFileInfo(path).absoluteFilePath());
        const Box2d b = e->GetBox();
        EXPECT_NEAR(b.GetCenterPt().x, center ? 0.0 : 15.0, 1e-9);
        EXPECT_NEAR(b.GetCenterPt().y, center ? 0.0 : 22.0, 1e-9);
        EXPECT_EQ(undo.GetLastUndoName(), QStringLiteral("VectorFile"));
        undo.Undo(1);
        EXPECT_EQ(dm.GetChildCnt(), 0);
        undo.Redo(1);
        EXPECT_EQ(dm.GetChildCnt(), 1);
        undo.Destory();
        dm.DestoryAll();
    }
}

TEST_F(ImportVecFileTest, UnreadableFileGivesMessageNoEntityNoStep)
{
    EXPECT_TRUE(Refused(Fixture("bad.ai", "%PDF-1.6\n")).contains(QStringLiteral("damaged")));
}

// A valid file past an import limit (the 4,000-circle macro flashed 12 times): the box names
// the limit and by how much; nothing is added.
TEST_F(ImportVecFileTest, FilePastALimitIsRefusedNamingTheLimit)
{
    const QString text = Refused(Fixture("pads.gbr", LongGerber(4000, 1, 12)));
    EXPECT_TRUE(text.contains(QStringLiteral("\nPoints of all curves: the file needs "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("the import takes at most 8,000,000 ("))) << text.toStdString();
}

// The boxes go back into the configuration on Cancel as on OK; the inch box reaches the DXF reader.
TEST_F(ImportVecFileTest, BoxesAreKeptOnCancelAndTheInchBoxReachesTheDxfReader)
{
    cfg.m_bImportCenter = 0;
    cfg.m_bDxfUnitInch = 0;
    Choose(QString(), 1, 1);
    mgr->Run(QStringLiteral("IMPORTVECFILE"), 0, 0);
    ExpectUiScriptsUsed();
    EXPECT_EQ(cfg.m_bImportCenter, 1);
    EXPECT_EQ(cfg.m_bDxfUnitInch, 1);
    EXPECT_EQ(dm.GetChildCnt(), 0);

    ExpectModal<CDlgImportVector>([](CDlgImportVector& d) {
        EXPECT_EQ(d.GetCheck(CDlgImportFileBase::IDC_CHECK_OPTION), 1);
        d.SetCheck(CDlgImportFileBase::IDC_CHECK_CENTER, 0);
        d.reject();
    });
    mgr->Run(QStringLiteral("IMPORTVECFILE"), 0, 0);
    ExpectUiScriptsUsed();
    EXPECT_EQ(cfg.m_bImportCenter, 0);

    const QString dxf = Fixture("l.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDSEC\n0\nEOF\n");
    Choose(dxf, 0, 1);
    mgr->Run(QStringLiteral("IMPORTVECFILE"), 0, 0);
    ExpectUiScriptsUsed();
    ASSERT_EQ(dm.GetChildCnt(), 1);
    EXPECT_NEAR(dm.GetChildHead()->GetBox().Width(), 25.4, 1e-9);
}

TEST_F(ImportVecFileTest, FilterPatternsCarryTheirDotsAndTheFirstRowHoldsEveryFormat)
{
    int count = 0;
    const CDlgImportFileBase::FilterRow* rows = CDlgImportVector::GetFilterRows(count);
    ASSERT_GT(count, 1);
    const QStringList all = QString::fromLatin1(rows[0].patterns).split(QLatin1Char(';'));
    for (int i = 0; i < count; ++i)
        for (const QString& p : QString::fromLatin1(rows[i].patterns).split(QLatin1Char(';'))) {
            SCOPED_TRACE(p.toStdString());
            EXPECT_TRUE(p.startsWith(QStringLiteral("*.")));
            EXPECT_TRUE(all.contains(p));
        }
    EXPECT_TRUE(all.contains(QStringLiteral("*.qpc")));
    // A picture ending in g is no G code file.
    Fixture("x.png", "png");
    Fixture("y.g", "G1 X1\n");
    const QStringList names = QDir(workDir.path()).entryList(all, QDir::Files);
    EXPECT_TRUE(names.contains(QStringLiteral("y.g")));
    EXPECT_FALSE(names.contains(QStringLiteral("x.png")));
    EXPECT_TRUE(CDlgImportFileBase::QtFilters(rows, 1).first().endsWith(
        QStringLiteral("(*.ai *.plt *.dxf *.qpc *.dst *.svg *.nc *.g *.bot *.gbr)")));
}

// Each row shows its patterns once, in its own brackets, and Qt reads them from there.
TEST_F(ImportVecFileTest, EveryFilterRowShowsItsPatternsOnce)
{
    int count = 0;
    const CDlgImportFileBase::FilterRow* rows = CDlgImportVector::GetFilterRows(count);
    const QStringList filters = CDlgImportFileBase::QtFilters(rows, count);
    ASSERT_EQ(filters.size(), count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(filters[i].toStdString());
        EXPECT_EQ(filters[i].count(QLatin1Char('(')), 1);
        EXPECT_TRUE(filters[i].endsWith(
            QStringLiteral("(%1)").arg(QString::fromLatin1(rows[i].patterns).replace(QLatin1Char(';'), QLatin1Char(' ')))));
    }
    EXPECT_EQ(filters[1], QStringLiteral("Ai Files(*.ai)"));
    EXPECT_EQ(filters[2], QStringLiteral("HPGL Files (*.plt)"));
    EXPECT_TRUE(filters.contains(QStringLiteral("G Code Files (*.nc *.g *.gbr)")));
}

// A folder typed into the name field with Open goes into it; the dialog stays open for a file
// there.
TEST_F(ImportVecFileTest, AFolderTypedWithOpenGoesIntoIt)
{
    ASSERT_TRUE(QDir(workDir.path()).mkpath(QStringLiteral("sub")));
    const QString sub = QFileInfo(workDir.filePath(QStringLiteral("sub"))).canonicalFilePath();
    const QString file = Fixture(QStringLiteral("sub/r.plt"), RECT);
    ExpectModal<CDlgImportVector>([&](CDlgImportVector& d) {
        d.setDirectory(workDir.path());
        d.selectFile(QStringLiteral("sub"));
        d.accept();
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(QFileInfo(d.directory().absolutePath()).canonicalFilePath(), sub);
        d.selectFile(QStringLiteral("r.plt"));
        d.accept();
    });
    CDlgImportVector dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ExpectUiScriptsUsed();
    EXPECT_EQ(QFileInfo(dlg.GetPathName()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
}

TEST_F(ImportVecFileTest, PreviewShowsAReadableFileAndNothingPastTheBudget)
{
    const QString good = Fixture("r.plt", RECT);
    QByteArray big = "IN;PU0,0;PD";
    while (big.size() <= CDlgImportVector::PREVIEW_MAX_BYTES)
        big += QByteArray(1 << 16, ' ');
    const QString large = Fixture("big.plt", big + "40,40;");
    const QString endless = Fixture("endless.ai", EndlessFormsPdf());
    ExpectModal<CDlgImportVector>([&](CDlgImportVector& d) {
        d.OnSelChange(good);
        ASSERT_TRUE(d.GetPreview());
        EXPECT_EQ(d.GetPreview()->GetWidth(), CDlgImportVector::PREVIEW_SIDE);
        d.OnSelChange(workDir.filePath("missing.plt"));
        EXPECT_TRUE(d.GetPreview());   // an unreadable file keeps the last picture
        // A page that paints nothing for ever holds the dialog no longer than the budget.
        QElapsedTimer clock;
        clock.start();
        d.OnSelChange(endless);
        EXPECT_LT(clock.elapsed(), CDlgImportVector::PREVIEW_BUDGET_MS + 1000);
        EXPECT_FALSE(d.GetPreview());
        d.OnSelChange(good);
        d.OnSelChange(large);
        EXPECT_FALSE(d.GetPreview());
        d.reject();
    });
    CDlgImportVector dlg;
    dlg.DoModal();
    ExpectUiScriptsUsed();
}

} // namespace

// A long import shows its progress window; Cancel there ends it: no entity, no step, no box.
TEST_F(ImportVecFileTest, LongImportShowsProgressAndCancelChangesNothing)
{
    const QString path = Fixture("target.gbr", LongGerber(2500, 2));
    Choose(path);
    CProgressCancel cancel;
    mgr->Run(QStringLiteral("IMPORTVECFILE"), 0, 0);
    ExpectUiScriptsUsed();
    EXPECT_EQ(cancel.GetLabel(), QStringLiteral("Importing target.gbr ..."));
    EXPECT_TRUE(BoxTexts().isEmpty());
    EXPECT_EQ(dm.GetChildCnt(), 0);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_NE(mgr->GetCurCmdName(), QStringLiteral("IMPORTVECFILE"));
}
