// The vector-file page: what it shows, how it applies, and the re-read it starts.

#include "properties/DlgPropVectorFile.h"

#include "core/DatumGrid.h"
#include "core/ImportFileChooser.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/LongGerber.h"
#include "tests/support/ProgressCancel.h"
#include "tests/support/TolvexTest.h"

#include <QWidget>

#include <algorithm>

namespace {

class RecordingHost : public CPropPageHost
{
public:
    void OnPageModified(int code) override { codes.push_back(code); }
    void OnPageApplyCommand() override {}
    bool Got(int code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
    std::vector<int> codes;
};

// Stands in for the shell's import dialog.
class FixedChooser : public CImportFileChooser
{
public:
    int Choose(int kind, QString& p) override
    {
        kinds.push_back(kind);
        if (path.isEmpty())
            return IDCANCEL;
        p = path;
        return IDOK;
    }
    QString path;
    std::vector<int> kinds;
};

// A 10 x 5 mm rectangle at (x, y), in HPGL.
QByteArray HpglRect(int x, int y)
{
    const auto u = [](int mm) { return QByteArray::number(mm * 40); };
    return "IN;PU" + u(x) + "," + u(y) + ";PD" + u(x + 10) + "," + u(y) + "," + u(x + 10) + "," + u(y + 5) + ","
           + u(x) + "," + u(y + 5) + "," + u(x) + "," + u(y) + ";";
}

class VectorFilePageTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
        gf_SetFennix(&doc);
        gf_SetImportFileChooser(&chooser);
        ASSERT_TRUE(page.Create(&parent, true));
        page.SetNotifyWnd(&host);
        gf_AddEntityWnd(&page);
        path = workDir.filePath("a.plt");
        ASSERT_TRUE(workDir.writeFile("a.plt", HpglRect(0, 0)));
        auto* e = new CEntVectorFile;
        ASSERT_EQ(e->ImportFile(path), 1);
        doc.BeginUndo("add");
        e->UD_AddToChildTail(&doc);
        doc.EndUndo();
        ent = e;
    }
    void TearDown() override
    {
        gf_RemoveAllEntityWnd();
        gf_SetImportFileChooser(saved);
        gf_SetFennix(nullptr);
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }
    void PickEnt()
    {
        doc.BeginPick();
        doc.ResetPickParam();
        doc.PickEntity(ent, 1);
        doc.EndPick();
    }
    CEntity* Apply()
    {
        doc.BeginUndo("Modify");
        CEntity* r = page.ApplyToEntity(ent);
        doc.EndUndo();
        return r;
    }
    bool Shown(int id) const { return !page.GetDlgItem<QWidget>(id)->isHidden(); }

    CImportFileChooser* saved = gf_GetImportFileChooser();
    CTolvexCfg cfg;
    QWidget parent;
    CFennix doc;
    CUndoMgr undo{&doc};
    RecordingHost host;
    FixedChooser chooser;
    CDlgPropVectorFile page;
    QString path;
    CEntVectorFile* ent = nullptr;
};

TEST_F(VectorFilePageTest, DynamicFileShowsItsControlsAndFixedCoordinateSwapsTheEnabledOnes)
{
    PickEnt();
    EXPECT_EQ(page.GetDlgItemText(CDlgPropVectorFile::IDC_FILENAME), path);
    using P = CDlgPropVectorFile;
    for (const int id : {P::IDC_FILENAME, P::IDC_BROWSE, P::IDC_OPTIMIZE, P::IDC_AUTOCONNECT, P::IDC_DYNAMIC})
        EXPECT_TRUE(Shown(id)) << id;
    for (const int id : {P::IDC_FIXSIZEX, P::IDC_WIDTH, P::IDC_FIXPOS, P::IDC_FIXEDCOOR, P::IDC_COORX})
        EXPECT_FALSE(Shown(id)) << id;

    page.PressButton(P::IDC_DYNAMIC);
    page.PressButton(P::IDC_FIXSIZEX);
    EXPECT_TRUE(host.Got(CPropPage::PAGE_CHANGED));
    EXPECT_TRUE(Shown(P::IDC_FIXPOS));
    EXPECT_TRUE(Shown(P::IDC_WIDTH));
    EXPECT_TRUE(Shown(P::IDC_UNIT_WIDTH));
    EXPECT_FALSE(Shown(P::IDC_HEIGHT));
    EXPECT_FALSE(page.IsDlgItemEnabled(P::IDC_COORX));
    EXPECT_TRUE(page.IsDlgItemEnabled(CDatumGrid::IDC_DATUM0));

    page.PressButton(P::IDC_FIXEDCOOR);
    EXPECT_TRUE(page.IsDlgItemEnabled(P::IDC_COORY));
    EXPECT_FALSE(page.IsDlgItemEnabled(CDatumGrid::IDC_CENTRE));
    page.PressButton(P::IDC_FIXEDCOOR);
    EXPECT_FALSE(page.IsDlgItemEnabled(P::IDC_COORY));
    EXPECT_TRUE(page.IsDlgItemEnabled(CDatumGrid::IDC_CENTRE));
}

TEST_F(VectorFilePageTest, DatumAboveEightTicksTheCentre)
{
    ent->m_nDatum = 11;
    PickEnt();
    EXPECT_EQ(page.GetCheck(CDatumGrid::IDC_CENTRE), 1);
    EXPECT_EQ(page.GetCheck(CDatumGrid::IDC_DATUM0), 0);
}

TEST_F(VectorFilePageTest, ApplySetsItsFiveBitsKeepsTheOthersAndStaysInPlace)
{
    ent->SetFlag(0x80000001u | VF_FIXSIZEY);
    CMatrix2d m;
    m.Move(30, 40);
    doc.BeginUndo("move");
    ent->UD_Modify(1);
    ent->Transform(m);
    doc.EndUndo();
    PickEnt();
    page.PressButton(CDlgPropVectorFile::IDC_OPTIMIZE);
    page.PressButton(CDlgPropVectorFile::IDC_DYNAMIC);
    page.PressButton(CDlgPropVectorFile::IDC_FIXSIZEY);
    CEntity* r = Apply();
    ASSERT_NE(r, ent);
    const auto* v = static_cast<CEntVectorFile*>(r);
    EXPECT_EQ(v->GetFlag(), 0x80000001u | VF_OPTIMIZE | VF_DYNAMIC);
    EXPECT_NEAR(v->GetBox().x1, 30, 1e-9);
    EXPECT_NEAR(v->GetBox().y2, 45, 1e-9);
    EXPECT_EQ(doc.GetChildHead(), r);
    undo.Undo(1);
    EXPECT_EQ(doc.GetChildHead(), ent);
    EXPECT_EQ(ent->GetFlag(), 0x80000001u | VF_FIXSIZEY);
}

TEST_F(VectorFilePageTest, FailedReReadKeepsTheEntityAndSaysSo)
{
    PickEnt();
    const QString bad = workDir.filePath("none.dxf");
    page.SetDlgItemText(CDlgPropVectorFile::IDC_FILENAME, bad);
    EXPECT_TRUE(host.Got(CPropPage::PAGE_CHANGED));   // a typed path is a change
    AnswerBoxes({IDOK});
    EXPECT_EQ(Apply(), ent);
    const QStringList texts = BoxTexts();
    ExpectUiScriptsUsed();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Read file %1 failed!").arg(bad)));
    EXPECT_EQ(doc.GetChildHead(), ent);
    EXPECT_EQ(ent->GetFileName(), path);
    EXPECT_EQ(ent->GetChildCnt(), 1);
}

TEST_F(VectorFilePageTest, BrowseTakesTheChosenFileAndAppliesAtOnce)
{
    PickEnt();
    ASSERT_TRUE(workDir.writeFile("b.plt", HpglRect(5, 5)));
    chooser.path = workDir.filePath("b.plt");
    host.codes.clear();
    page.PressButton(CDlgPropVectorFile::IDC_BROWSE);
    ASSERT_EQ(chooser.kinds, std::vector<int>{IMPORTFILE_VECTOR});
    EXPECT_TRUE(host.Got(CPropPage::PAGE_APPLY));
    EXPECT_EQ(page.GetDlgItemText(CDlgPropVectorFile::IDC_FILENAME), chooser.path);
    CEntity* r = Apply();
    EXPECT_EQ(static_cast<CEntVectorFile*>(r)->GetFileName(), chooser.path);

    chooser.path.clear();
    host.codes.clear();
    page.PressButton(CDlgPropVectorFile::IDC_BROWSE);
    EXPECT_FALSE(host.Got(CPropPage::PAGE_APPLY));
}

// A file past an import limit chosen on the page: the box names the limit; the entity keeps its
// file and curves.
TEST_F(VectorFilePageTest, FilePastALimitKeepsTheEntityAndNamesTheLimit)
{
    PickEnt();
    ASSERT_TRUE(workDir.writeFile("pads.gbr", BarGridGerber(1200, false)));
    chooser.path = workDir.filePath("pads.gbr");
    page.PressButton(CDlgPropVectorFile::IDC_BROWSE);
    AnswerBoxes({IDOK});
    EXPECT_EQ(Apply(), ent);
    const QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("\nPoints where the pieces of pad macros cross: the file needs more than ")))
        << texts[0].toStdString();
    EXPECT_EQ(ent->GetFileName(), path);
    EXPECT_EQ(ent->GetChildCnt(), 1);
}

// A long file chosen on the page shows the import's progress; Cancel keeps the entity as it was.
TEST_F(VectorFilePageTest, CancelledLongImportKeepsTheEntity)
{
    PickEnt();
    ASSERT_TRUE(workDir.writeFile("t.gbr", LongGerber(2500, 2)));
    chooser.path = workDir.filePath("t.gbr");
    page.PressButton(CDlgPropVectorFile::IDC_BROWSE);
    CProgressCancel cancel;
    EXPECT_EQ(Apply(), ent);
    EXPECT_FALSE(cancel.GetLabel().isEmpty());
    EXPECT_TRUE(BoxTexts().isEmpty());
    EXPECT_EQ(ent->GetFileName(), path);
    EXPECT_EQ(ent->GetChildCnt(), 1);
}

} // namespace
