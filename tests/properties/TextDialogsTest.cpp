// The character-format, split, export and fixed-size dialogs of the text pages, each driven
// as the operator would through the dialog kit.

#include "properties/DlgCharParam.h"
#include "properties/DlgExportText.h"
#include "properties/DlgTextOther.h"
#include "properties/DlgTextSplit.h"
#include "properties/DlgTextSplitParam.h"

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/TolvexTest.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>

#include <memory>

namespace {

class TextDialogsTest : public TolvexTest
{
};

// Runs dlg with script; returns how it ended.
template <class D, class F>
int RunScripted(D& dlg, F script)
{
    ExpectModal<D>(script);
    return dlg.DoModal();
}

CTextSplitElement Piece(int pos, int len, const QString& name, int flags = 0)
{
    CTextSplitElement e;
    e.m_nPos = pos;
    e.m_nLen = len;
    e.m_strName = name;
    e.m_nFlags = quint16(flags);
    return e;
}

} // namespace

TEST_F(TextDialogsTest, CharParamClampsTheCircleValuesItReadsBack)
{
    struct Case { const char* name; const char* range; const char* diameter; double rangeDeg; double diameterOut; };
    const Case cases[] = {
        {"range 0 becomes 1 degree", "0", "5", 1.0, 5.0},
        {"range 400 becomes 360", "400", "0", 360.0, 0.01},
        {"range 360 stays", "360", "-3", 360.0, 0.01},
        {"not a number reads 0", "abc", "x", 1.0, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgCharParam dlg;
        dlg.m_bCircleText = 1;
        dlg.m_bAngleLimit = 1;
        EXPECT_EQ(RunScripted(dlg, [&](CDlgCharParam& d) {
                      d.SetDlgItemText(CDlgCharParam::IDC_ANGLERANGE, QString::fromLatin1(c.range));
                      d.SetDlgItemText(CDlgCharParam::IDC_DIAMETER, QString::fromLatin1(c.diameter));
                      d.SetDlgItemText(CDlgCharParam::IDC_BASEANGLE, QStringLiteral("90"));
                      d.PressButton(IDOK);
                  }),
                  IDOK);
        EXPECT_DOUBLE_EQ(dlg.m_dAngleRange, c.rangeDeg * 0.0174532925199433);
        EXPECT_DOUBLE_EQ(dlg.m_dCircleDiameter, c.diameterOut);
        EXPECT_DOUBLE_EQ(dlg.m_dBaseAngle, 90 * 0.0174532925199433);
    }
}

TEST_F(TextDialogsTest, CharParamShowsItsValuesAndReturnsCircleValuesWhileCircleTextIsOff)
{
    CDlgCharParam dlg;
    dlg.m_dCharWidth = 87.456;
    dlg.m_dBaseAngle = 0.5;
    dlg.m_dCircleDiameter = 12.34567;
    dlg.m_nOrientation = 1;
    dlg.m_bShowLineSpace = 0;
    dlg.m_dCharAngle = 12.5;
    ASSERT_EQ(RunScripted(dlg, [](CDlgCharParam& d) {
                  EXPECT_EQ(d.GetDlgItemText(CDlgCharParam::IDC_CHARWIDTH), QStringLiteral("87.46"));
                  EXPECT_EQ(d.GetDlgItemText(CDlgCharParam::IDC_BASEANGLE), QStringLiteral("28.648"));
                  EXPECT_EQ(d.GetDlgItemText(CDlgCharParam::IDC_DIAMETER), QStringLiteral("12.346"));
                  EXPECT_EQ(d.GetDlgItemText(CDlgCharParam::IDC_ANGLERANGE), QStringLiteral("180.000"));
                  EXPECT_EQ(d.GetCheck(CDlgCharParam::IDC_VERTICAL), BST_CHECKED);
                  EXPECT_FALSE(d.IsDlgItemVisible(CDlgCharParam::IDC_LINESPACE));
                  EXPECT_FALSE(d.IsDlgItemEnabled(CDlgCharParam::IDC_EMPTYWIDTH));
                  for (int id : {CDlgCharParam::IDC_DIAMETER, CDlgCharParam::IDC_BASEANGLE,
                                 CDlgCharParam::IDC_ANGLELIMIT, CDlgCharParam::IDC_ANGLERANGE,
                                 CDlgCharParam::IDC_ROTATECHAR, CDlgCharParam::IDC_CIRCLEDIR})
                      EXPECT_FALSE(d.IsDlgItemEnabled(id)) << id;
                  // Circle on: everything but the range until the limit is switched on.
                  d.PressButton(CDlgCharParam::IDC_CIRCLETEXT);
                  EXPECT_TRUE(d.IsDlgItemEnabled(CDlgCharParam::IDC_DIAMETER));
                  EXPECT_FALSE(d.IsDlgItemEnabled(CDlgCharParam::IDC_ANGLERANGE));
                  d.PressButton(CDlgCharParam::IDC_ANGLELIMIT);
                  EXPECT_TRUE(d.IsDlgItemEnabled(CDlgCharParam::IDC_ANGLERANGE));
                  d.PressButton(CDlgCharParam::IDC_CIRCLETEXT);
                  d.SetDlgItemText(CDlgCharParam::IDC_DIAMETER, QStringLiteral("20"));
                  // The angle's range is only a hint beside it: 120 is taken as typed.
                  bool hint = false;
                  for (const QLabel* l : d.findChildren<QLabel*>())
                      hint = hint || (l->text() == QStringLiteral("(-89,89)") && l->isVisibleTo(&d));
                  EXPECT_TRUE(hint);
                  d.SetDlgItemText(CDlgCharParam::IDC_ANGLE, QStringLiteral("120"));
                  d.PressButton(IDOK);
              }),
              IDOK);
    // Disabled controls still count.
    EXPECT_EQ(dlg.m_bCircleText, 0);
    EXPECT_EQ(dlg.m_bAngleLimit, 1);
    EXPECT_DOUBLE_EQ(dlg.m_dCircleDiameter, 20.0);
    EXPECT_NEAR(dlg.m_dBaseAngle, 0.5, 1e-5);
    EXPECT_EQ(dlg.m_dCharWidth, 87.456) << "left as shown, it keeps every digit";
    EXPECT_DOUBLE_EQ(dlg.m_dCharAngle, 120.0);
    EXPECT_EQ(dlg.m_nOrientation, 1);
}

TEST_F(TextDialogsTest, CharParamButtonsKeepOneAlignmentAndToggleDirectionAndRotation)
{
    CDlgCharParam dlg;
    dlg.m_bCircleText = 1;
    ASSERT_EQ(RunScripted(dlg, [](CDlgCharParam& d) {
                  d.PressButton(CDlgCharParam::IDC_ALIGNLEFT);
                  d.PressButton(CDlgCharParam::IDC_ALIGNCENTER);
                  // Pressing the set one again keeps it set.
                  d.PressButton(CDlgCharParam::IDC_ALIGNCENTER);
                  d.PressButton(CDlgCharParam::IDC_CIRCLEDIR);
                  EXPECT_EQ(d.m_nCircleDir, 1);
                  d.PressButton(CDlgCharParam::IDC_CIRCLEDIR);
                  d.PressButton(CDlgCharParam::IDC_ROTATECHAR);
                  d.PressButton(IDOK);
              }),
              IDOK);
    EXPECT_EQ(dlg.m_bAlignLeft, 0);
    EXPECT_EQ(dlg.m_bAlignCenter, 1);
    EXPECT_EQ(dlg.m_bAlignRight, 0);
    EXPECT_EQ(dlg.m_nCircleDir, 0);
    EXPECT_EQ(dlg.m_bRotateChar, 1);
}

TEST_F(TextDialogsTest, CharParamApplyHandsValuesOnAndStaysOpenButARefusedNumberHandsNothing)
{
    std::vector<double> applied;
    CDlgCharParam dlg(nullptr, [&](const CDlgCharParam& d) { applied.push_back(d.m_dCharSpace); });
    AnswerBoxes({IDOK});
    ASSERT_EQ(RunScripted(dlg, [](CDlgCharParam& d) {
                  d.SetDlgItemText(CDlgCharParam::IDC_CHARSPACE, QStringLiteral("1.5"));
                  d.PressButton(CDlgCharParam::IDC_APPLY);
                  d.SetDlgItemText(CDlgCharParam::IDC_CHARSPACE, QStringLiteral("2"));
                  d.SetDlgItemText(CDlgCharParam::IDC_ANGLE, QStringLiteral("steep"));
                  d.PressButton(CDlgCharParam::IDC_APPLY);
                  d.PressButton(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(applied, std::vector<double>{1.5});
    EXPECT_EQ(BoxTexts().size(), 1);
}

TEST_F(TextDialogsTest, SplitDialogProposesTheFirstFreeNameAndShowsPiecesOneBased)
{
    CEntSuperText t;
    t.m_splits = {Piece(0, 4, QStringLiteral("A")), Piece(2, 1, QStringLiteral("TEXT1")),
                  Piece(3, 1, QStringLiteral("TEXT3"))};
    EXPECT_EQ(CDlgTextSplit::FreeName(t), QStringLiteral("TEXT2"));
    t.m_splits[2].m_strName = QStringLiteral("TEXT2");
    EXPECT_EQ(CDlgTextSplit::FreeName(t), QStringLiteral("TEXT3"));
    EXPECT_EQ(CDlgTextSplit::LineOf(t.m_splits[0]), QStringLiteral("POS=1 LEN=4 NAME=A"));
    CTextSplitElement other = Piece(0, 1, QStringLiteral("B"));
    other.m_nType = 2;
    EXPECT_EQ(CDlgTextSplit::LineOf(other), QStringLiteral("UNKNOW"));
}

TEST_F(TextDialogsTest, SplitParamRefusesCountsOutsideOneToTenThousand)
{
    struct Case { const char* name; const char* first; const char* count; bool ok; };
    const Case cases[] = {
        {"first 0", "0", "1", false},
        {"count 10001", "1", "10001", false},
        {"both at the top", "10000", "10000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgTextSplitParam dlg;
        if (!c.ok)
            AnswerBoxes({IDOK});
        const int r = RunScripted(dlg, [&](CDlgTextSplitParam& d) {
            d.SetDlgItemText(CDlgTextSplitParam::IDC_FIRST, QString::fromLatin1(c.first));
            d.SetDlgItemText(CDlgTextSplitParam::IDC_COUNT, QString::fromLatin1(c.count));
            d.PressButton(IDOK);
            if (!c.ok)
                d.PressButton(IDCANCEL);
        });
        EXPECT_EQ(r, c.ok ? IDOK : IDCANCEL);
        if (c.ok)
            EXPECT_EQ(dlg.m_nFirst, 10000);
        ExpectUiScriptsUsed();
    }
}

TEST_F(TextDialogsTest, SplitDialogAddsModifiesAndDeletesPiecesOfTheEntity)
{
    CEntSuperText t;
    t.m_splits = {Piece(0, 4, QStringLiteral("A"))};
    CDlgTextSplit dlg;
    dlg.m_pEnt = &t;
    ExpectModal<CDlgTextSplit>([](CDlgTextSplit& d) {
        EXPECT_FALSE(d.IsDlgItemEnabled(CDlgTextSplit::IDC_ADD));
        d.PressButton(CDlgTextSplit::IDC_SPLIT);
        d.PressButton(CDlgTextSplit::IDC_ADD);
        ASSERT_EQ(d.GetCount(CDlgTextSplit::IDC_LIST), 2);
        EXPECT_EQ(d.GetItemText(CDlgTextSplit::IDC_LIST, 1), QStringLiteral("POS=3 LEN=2 NAME=TEXT1"));
        // Modify by double click: the first piece turns into add mode at another place.
        d.SetCurSel(CDlgTextSplit::IDC_LIST, 0);
        d.SendCommand(CDlgTextSplit::IDC_LIST, LBN_DBLCLK);
        EXPECT_EQ(d.GetItemText(CDlgTextSplit::IDC_LIST, 0), QStringLiteral("POS=2 LEN=4 NAME=B"));
        d.SetCurSel(CDlgTextSplit::IDC_LIST, 1);
        d.PressButton(CDlgTextSplit::IDC_DELETE);
        // Nothing selected: Delete and Modify do nothing.
        d.SetCurSel(CDlgTextSplit::IDC_LIST, -1);
        d.PressButton(CDlgTextSplit::IDC_DELETE);
        d.PressButton(CDlgTextSplit::IDC_MODIFY);
        d.SetCheck(CDlgTextSplit::IDC_MARKSELF, BST_UNCHECKED);
        d.PressButton(CDlgTextSplit::IDC_FIXEDWIDTH);
        d.SetDlgItemText(CDlgTextSplit::IDC_WIDTH, QStringLiteral("2.5"));
        d.PressButton(IDOK);
    });
    ExpectModal<CDlgTextSplitParam>([](CDlgTextSplitParam& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgTextSplitParam::IDC_NAME), QStringLiteral("TEXT1"));
        d.SetDlgItemText(CDlgTextSplitParam::IDC_FIRST, QStringLiteral("3"));
        d.SetDlgItemText(CDlgTextSplitParam::IDC_COUNT, QStringLiteral("2"));
        d.PressButton(IDOK);
    });
    ExpectModal<CDlgTextSplitParam>([](CDlgTextSplitParam& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgTextSplitParam::IDC_FIRST), QStringLiteral("1"));
        EXPECT_EQ(d.GetDlgItemText(CDlgTextSplitParam::IDC_COUNT), QStringLiteral("4"));
        d.SetDlgItemText(CDlgTextSplitParam::IDC_FIRST, QStringLiteral("2"));
        d.SetDlgItemText(CDlgTextSplitParam::IDC_NAME, QStringLiteral("B"));
        d.PressButton(CDlgTextSplitParam::IDC_ADDCHAR);
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(t.m_splits.size(), 1u);
    EXPECT_EQ(t.m_splits[0].m_nPos, 1);
    EXPECT_EQ(t.m_splits[0].m_strName, QStringLiteral("B"));
    EXPECT_EQ(t.m_splits[0].m_nFlags, TEXTSPLIT_ADDCHAR);
    EXPECT_EQ(t.m_bSplit, 1);
    EXPECT_EQ(t.m_bMarkSelf, 0);
    EXPECT_EQ(t.m_bFixedWidth, 1);
    EXPECT_DOUBLE_EQ(t.m_dFixedWidth, 2.5);
}

TEST_F(TextDialogsTest, SplitSwitchOffDisablesTheListButKeepsThePieces)
{
    CEntSuperText t;
    t.m_bSplit = 1;
    t.m_splits = {Piece(0, 1, QStringLiteral("A"))};
    CDlgTextSplit dlg;
    dlg.m_pEnt = &t;
    ASSERT_EQ(RunScripted(dlg, [](CDlgTextSplit& d) {
                  EXPECT_TRUE(d.IsDlgItemEnabled(CDlgTextSplit::IDC_LIST));
                  d.PressButton(CDlgTextSplit::IDC_SPLIT);
                  for (int id : {CDlgTextSplit::IDC_LIST, CDlgTextSplit::IDC_ADD, CDlgTextSplit::IDC_DELETE,
                                 CDlgTextSplit::IDC_MODIFY, CDlgTextSplit::IDC_MARKSELF})
                      EXPECT_FALSE(d.IsDlgItemEnabled(id)) << id;
                  d.PressButton(IDOK);
              }),
              IDOK);
    EXPECT_EQ(t.m_bSplit, 0);
    EXPECT_EQ(t.m_splits.size(), 1u);
}

TEST_F(TextDialogsTest, AdvanceCancelledLeavesTheDocumentAndConfirmedSwitchesVariableTextOn)
{
    CFennix doc;
    CUndoMgr undo(&doc);
    gf_SetFennix(&doc);
    auto* t = new CEntSuperText;
    doc.BeginUndo("add");
    t->UD_AddToChildTail(&doc);
    doc.EndUndo();
    const QString before = undo.GetLastUndoName();

    auto addTwo = [](CDlgTextSplit& d) {
        d.PressButton(CDlgTextSplit::IDC_SPLIT);
        d.PressButton(CDlgTextSplit::IDC_ADD);
        d.PressButton(CDlgTextSplit::IDC_ADD);
    };
    auto okParam = [] { ExpectModal<CDlgTextSplitParam>([](CDlgTextSplitParam& d) { d.PressButton(IDOK); }); };
    ExpectModal<CDlgTextSplit>([&](CDlgTextSplit& d) {
        addTwo(d);
        d.PressButton(IDCANCEL);
    });
    okParam();
    okParam();
    EXPECT_EQ(CDlgTextSplit::EditInDocument(t), t);
    EXPECT_EQ(doc.GetChildHead(), t);
    EXPECT_TRUE(t->m_splits.empty());
    EXPECT_EQ(t->m_bSplit, 0);
    EXPECT_EQ(undo.GetLastUndoName(), before);

    ExpectModal<CDlgTextSplit>([&](CDlgTextSplit& d) {
        addTwo(d);
        d.PressButton(IDOK);
    });
    okParam();
    okParam();
    CEntSuperText* now = CDlgTextSplit::EditInDocument(t);
    ASSERT_NE(now, t);
    EXPECT_EQ(doc.GetChildHead(), now);
    EXPECT_EQ(doc.GetPickHead(), now);
    EXPECT_EQ(now->m_bVarElements, 1);
    EXPECT_EQ(now->m_bSplit, 1);
    ASSERT_EQ(now->m_splits.size(), 2u);
    EXPECT_EQ(now->m_splits[1].m_strName, QStringLiteral("TEXT2"));
    undo.Undo();
    auto* back = static_cast<CEntSuperText*>(doc.GetChildHead());
    EXPECT_EQ(back->m_bSplit, 0);
    EXPECT_TRUE(back->m_splits.empty());
    gf_SetFennix(nullptr);
}

TEST_F(TextDialogsTest, ExportSwitchOffDisablesTheRestButOkReturnsTheirValues)
{
    CDlgExportText dlg;
    dlg.m_bExportText = 1;
    dlg.m_bExportTime = 1;
    dlg.m_bCheckMarked = 1;
    dlg.m_strFileName = QStringLiteral("/tmp/out.txt");
    ASSERT_EQ(RunScripted(dlg, [](CDlgExportText& d) {
                  EXPECT_TRUE(d.IsDlgItemEnabled(CDlgExportText::IDC_BROWSE));
                  d.PressButton(CDlgExportText::IDC_EXPORTTEXT);
                  for (int id : {CDlgExportText::IDC_EXPORTTIME, CDlgExportText::IDC_CHECKMARKED,
                                 CDlgExportText::IDC_FILENAME, CDlgExportText::IDC_BROWSE})
                      EXPECT_FALSE(d.IsDlgItemEnabled(id)) << id;
                  d.PressButton(IDOK);
              }),
              IDOK);
    EXPECT_EQ(dlg.m_bExportText, 0);
    EXPECT_EQ(dlg.m_bExportTime, 1);
    EXPECT_EQ(dlg.m_bCheckMarked, 1);
    EXPECT_EQ(dlg.m_strFileName, QStringLiteral("/tmp/out.txt"));
}

TEST_F(TextDialogsTest, ExportBrowseGivesATypedNameTheTextExtensionAndCancelKeepsTheName)
{
    const QString dir = workDir.path();
    CDlgExportText dlg;
    dlg.m_bExportText = 1;
    dlg.m_strFileName = QStringLiteral("old.txt");
    ExpectModal<CDlgExportText>([](CDlgExportText& d) {
        d.PressButton(CDlgExportText::IDC_BROWSE);
        EXPECT_EQ(d.GetDlgItemText(CDlgExportText::IDC_FILENAME), QStringLiteral("old.txt"));
        d.PressButton(CDlgExportText::IDC_BROWSE);
        d.PressButton(IDOK);
    });
    ExpectModal<QFileDialog>([](QFileDialog& d) { static_cast<QDialog&>(d).reject(); });
    ExpectModal<QFileDialog>([dir](QFileDialog& d) {
        d.setDirectory(dir);
        d.selectFile(QStringLiteral("serials"));
        static_cast<QDialog&>(d).accept();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strFileName, QDir(dir).filePath(QStringLiteral("serials.txt")));
}

TEST_F(TextDialogsTest, FixedSizeValuesShownWithThreeDecimalsAndLeftAloneKeepEveryDigit)
{
    CDlgTextOther dlg;
    dlg.m_bMonoFixed = 1;
    dlg.m_dCharHeight = 2.34567;
    dlg.m_dWidthRatio = 0.5;
    dlg.m_dFirstX = -1.0004;
    dlg.m_dFirstY = 3;
    dlg.m_dDistance = 100.12349;
    dlg.m_dCrossLen = 0.0006;
    ASSERT_EQ(RunScripted(dlg, [](CDlgTextOther& d) {
                  EXPECT_EQ(d.GetDlgItemText(CDlgTextOther::IDC_HEIGHT), QStringLiteral("2.346"));
                  EXPECT_EQ(d.GetCheck(CDlgTextOther::IDC_BREAKCROSS), BST_UNCHECKED);
                  d.PressButton(CDlgTextOther::IDC_BREAKCROSS);
                  d.PressButton(IDOK);
              }),
              IDOK);
    EXPECT_EQ(dlg.m_bMonoFixed, 1);
    EXPECT_EQ(dlg.m_bBreakCross, 1);
    EXPECT_EQ(dlg.m_dCharHeight, 2.34567);
    EXPECT_EQ(dlg.m_dWidthRatio, 0.5);
    EXPECT_EQ(dlg.m_dFirstX, -1.0004);
    EXPECT_EQ(dlg.m_dFirstY, 3.0);
    EXPECT_EQ(dlg.m_dDistance, 100.12349);
    EXPECT_EQ(dlg.m_dCrossLen, 0.0006);
}
