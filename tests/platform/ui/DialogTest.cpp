#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBar.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TolvexTest.h"

#include <gtest/gtest-spi.h>

#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace {

constexpr int IDC_COUNT = 1001;
constexpr int IDC_NAME = 1002;
constexpr int IDC_SCALE = 1003;
constexpr int IDC_FLAG = 1004;
constexpr int IDC_KIND = 1005;
constexpr int IDC_ITEMS = 1006;
constexpr int IDC_MODE_A = 1007;
constexpr int IDC_MODE_B = 1008;
constexpr int IDC_ASK = 1009;
constexpr int IDC_MORE = 1010;

// A small dialog written the way the program's dialogs are.
class CDlgSample : public CDialog
{
public:
    explicit CDlgSample(QWidget* parent = nullptr) : CDialog(345, parent)
    {
        setWindowTitle("Sample");
        auto* grid = new QGridLayout(this);
        grid->addWidget(AddStatic(0, "Count"), 0, 0);
        grid->addWidget(AddEdit(IDC_COUNT), 0, 1);
        grid->addWidget(AddStatic(0, "Name"), 1, 0);
        grid->addWidget(AddEdit(IDC_NAME), 1, 1);
        grid->addWidget(AddStatic(0, "Scale"), 2, 0);
        grid->addWidget(AddEdit(IDC_SCALE), 2, 1);
        grid->addWidget(AddCheck(IDC_FLAG, "Flag"), 3, 0);
        grid->addWidget(AddCombo(IDC_KIND), 3, 1);
        grid->addWidget(AddList(IDC_ITEMS), 4, 0, 1, 2);
        grid->addWidget(AddRadio(IDC_MODE_A, "A", true), 5, 0);
        grid->addWidget(AddRadio(IDC_MODE_B, "B"), 5, 1);
        grid->addWidget(AddButton(IDC_ASK, "Ask"), 6, 0);
        grid->addWidget(AddButton(IDC_MORE, "More..."), 6, 1);
        grid->addWidget(AddButton(IDOK, "&OK"), 7, 0);
        grid->addWidget(AddButton(IDCANCEL, "&Cancel"), 7, 1);
        for (const char* kind : {"Line", "Arc", "Text"})
            AddString(IDC_KIND, kind);

        HandleClick(IDC_ASK, [this] {
            m_nAnswer = MessageBox("Delete it?", "Prompt", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        });
        HandleClick(IDC_MORE, [this] {
            CDlgSample inner(this);
            m_nInnerResult = inner.DoModal();
            m_nInnerCount = inner.m_nCount;
        });
        HandleControl(IDC_KIND, CBN_SELCHANGE, [this] { ++m_nKindChanges; });
        HandleControl(IDC_ITEMS, LBN_SELCHANGE, [this] { ++m_nItemChanges; });
    }

    int m_nCount = 5;
    QString m_strName = "Job";
    double m_dScale = 1.5;
    int m_nFlag = BST_UNCHECKED;
    int m_nKind = 1;
    int m_nMode = 0;

    int m_nInits = 0;
    int m_nDestroys = 0;
    int m_nAnswer = 0;
    int m_nInnerResult = 0;
    int m_nInnerCount = 0;
    int m_nKindChanges = 0;
    int m_nItemChanges = 0;
    QList<int> m_timerIds;
    QList<QPair<int, int>> m_keys; // (control id, key) as pre-translated

protected:
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        ++m_nInits;
        return true;
    }
    void OnDestroy() override { ++m_nDestroys; }
    void OnTimer(int id) override { m_timerIds << id; }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_COUNT, m_nCount);
        DDV_MinMaxInt(pDX, m_nCount, 1, 100);
        DDX_Text(pDX, IDC_NAME, m_strName);
        DDX_Text(pDX, IDC_SCALE, m_dScale);
        DDV_MinMaxDouble(pDX, m_dScale, double(0.001f), 1000.0);
        DDX_Check(pDX, IDC_FLAG, m_nFlag);
        DDX_CBIndex(pDX, IDC_KIND, m_nKind);
        DDX_Radio(pDX, IDC_MODE_A, m_nMode);
    }
    // Enter in the name field is eaten, as pages do with their own keys.
    bool PreTranslateMessage(int id, QKeyEvent* key) override
    {
        m_keys.append({id, key->key()});
        return id == IDC_NAME && key->key() == Qt::Key_Return;
    }
};

using UiDialog = TolvexTest;

TEST_F(UiDialog, ModalScriptSetsFieldsAndPressesOk)
{
    CDlgSample dlg;
    ExpectModal<CDlgSample>([](CDlgSample& d) {
        EXPECT_EQ(d.m_nInits, 1);
        EXPECT_EQ(d.GetDlgItemText(IDC_COUNT), "5"); // members reached the controls before the script
        EXPECT_EQ(d.GetDlgItemText(IDC_SCALE), "1.5");
        EXPECT_EQ(d.GetCurSel(IDC_KIND), 1);
        d.SetDlgItemText(IDC_COUNT, " 42 ");
        d.SetDlgItemText(IDC_NAME, "Plate");
        d.SetDlgItemText(IDC_SCALE, "0.25");
        d.PressButton(IDC_FLAG);
        d.SelectItem(IDC_KIND, 2);
        d.PressButton(IDC_MODE_B);
        d.PressButton(IDOK);
    });

    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nCount, 42);
    EXPECT_EQ(dlg.m_strName, "Plate");
    EXPECT_DOUBLE_EQ(dlg.m_dScale, 0.25);
    EXPECT_EQ(dlg.m_nFlag, BST_CHECKED);
    EXPECT_EQ(dlg.m_nKind, 2);
    EXPECT_EQ(dlg.m_nMode, 1);
    EXPECT_EQ(dlg.m_nKindChanges, 1);
    EXPECT_EQ(dlg.m_nDestroys, 1);
    ASSERT_EQ(CUiScript::Modals().size(), 1);
    EXPECT_EQ(CUiScript::Modals()[0].className, "(anonymous namespace)::CDlgSample");
    EXPECT_TRUE(CUiScript::Modals()[0].ended);
}

TEST_F(UiDialog, ScriptsRunInTheOrderTheDialogsOpen)
{
    CDlgSample dlg;
    ExpectModal<CDlgSample>([](CDlgSample& d) {
        d.PressButton(IDC_MORE); // opens the inner dialog, which takes the next script
        d.PressButton(IDCANCEL);
    });
    ExpectModal<CDlgSample>([](CDlgSample& inner) {
        inner.SetDlgItemText(IDC_COUNT, "7");
        inner.PressButton(IDOK);
    });

    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nInnerResult, IDOK);
    EXPECT_EQ(dlg.m_nInnerCount, 7);
    EXPECT_EQ(dlg.m_nCount, 5);
}

struct Refusal
{
    int id;
    const char* text;
    const char* message;
};

TEST_F(UiDialog, RefusedValueShowsItsMessageAndKeepsTheDialogOpen)
{
    const Refusal cases[] = {
        {IDC_COUNT, "abc", "Please enter an integer."},
        {IDC_COUNT, "", "Please enter an integer."},
        {IDC_COUNT, "4.5", "Please enter an integer."},
        {IDC_COUNT, "0", "Please enter an integer between 1 and 100."},
        {IDC_COUNT, "101", "Please enter an integer between 1 and 100."},
        {IDC_SCALE, "x", "Please enter a number."},
        {IDC_SCALE, "nan", "Please enter a number."},
        {IDC_SCALE, "0.001", "Please enter a number between 0.001 and 1000."}, // below 0.001f
        {IDC_SCALE, "1000.5", "Please enter a number between 0.001 and 1000."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.text);
        CDlgSample dlg;
        ExpectModal<CDlgSample>([&](CDlgSample& d) {
            d.SetDlgItemText(c.id, c.text);
            d.SetDlgItemText(IDC_NAME, "Plate");
            d.PressButton(IDOK);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(BoxTexts(), QStringList{c.message});
            EXPECT_EQ(d.GetDlgItem<QLineEdit>(c.id), d.focusWidget());
            d.SetDlgItemText(c.id, c.id == IDC_COUNT ? "100" : "1000");
            d.PressButton(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_strName, "Plate");
        EXPECT_EQ(c.id == IDC_COUNT ? dlg.m_nCount : int(dlg.m_dScale), c.id == IDC_COUNT ? 100 : 1000);
        EXPECT_EQ(CUiScript::MessageBoxes().size(), 1);
        ExpectUiScriptsUsed();
    }
}

TEST_F(UiDialog, EnterMeansOkAndEscapeOrClosingMeansCancel)
{
    struct Case
    {
        const char* name;
        std::function<void(CDlgSample&)> act;
        int result;
    };
    const Case cases[] = {
        {"Escape", [](CDlgSample& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL},
        {"Escape in an edit", [](CDlgSample& d) { QTest::keyClick(d.GetDlgItem(IDC_COUNT), Qt::Key_Escape); }, IDCANCEL},
        {"close", [](CDlgSample& d) { d.close(); }, IDCANCEL},
        {"Cancel", [](CDlgSample& d) { d.PressButton(IDCANCEL); }, IDCANCEL},
        {"Enter in an edit", [](CDlgSample& d) { QTest::keyClick(d.GetDlgItem(IDC_COUNT), Qt::Key_Return); }, IDOK},
        {"Enter eaten, then Cancel",
         [](CDlgSample& d) {
             QTest::keyClick(d.GetDlgItem(IDC_NAME), Qt::Key_Return);
             EXPECT_TRUE(d.isVisible());
             d.PressButton(IDCANCEL);
         },
         IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgSample dlg;
        ExpectModal<CDlgSample>([&](CDlgSample& d) {
            d.SetDlgItemText(IDC_COUNT, "9");
            c.act(d);
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.m_nCount, c.result == IDOK ? 9 : 5);
    }
}

TEST_F(UiDialog, KeysArePreTranslatedOnceWithTheReceivingControl)
{
    CDlgSample dlg;
    dlg.Create(nullptr);
    QTest::keyClick(dlg.GetDlgItem(IDC_COUNT), Qt::Key_A);      // taken by the edit
    QTest::keyClick(dlg.GetDlgItem(IDC_COUNT), Qt::Key_F2);     // passed on to the dialog
    QTest::keyClick(dlg.GetDlgItem(IDC_NAME), Qt::Key_Return);  // eaten
    const QList<QPair<int, int>> expected = {{IDC_COUNT, Qt::Key_A}, {IDC_COUNT, Qt::Key_F2}, {IDC_NAME, Qt::Key_Return}};
    EXPECT_EQ(dlg.m_keys, expected);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_COUNT), "5a");

    // A new key whose event happens to reuse the address of an earlier one, eaten before its
    // release came, is still a new key.
    dlg.m_keys.clear();
    for (int i = 0; i < 2; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(dlg.GetDlgItem(IDC_NAME), &press);
    }
    const QList<QPair<int, int>> twice = {{IDC_NAME, Qt::Key_Return}, {IDC_NAME, Qt::Key_Return}};
    EXPECT_EQ(dlg.m_keys, twice);
    dlg.DestroyWindow();
}

TEST_F(UiDialog, MessageBoxAnswersAreUsedInOrderAndRecorded)
{
    CDlgSample dlg;
    ExpectModal<CDlgSample>([](CDlgSample& d) {
        d.PressButton(IDC_ASK);
        EXPECT_EQ(d.m_nAnswer, IDNO);
        d.PressButton(IDC_ASK);
        EXPECT_EQ(d.m_nAnswer, IDYES);
        d.PressButton(IDCANCEL);
    });
    AnswerBoxes({IDNO, IDYES});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    EXPECT_EQ(BoxTexts(), (QStringList{"Delete it?", "Delete it?"}));
    const CUiScript::MsgBoxRecord& box = CUiScript::MessageBoxes()[0];
    EXPECT_EQ(box.caption, "Prompt");
    EXPECT_EQ(box.type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(box.result, IDNO);
    EXPECT_TRUE(box.answered);
}

TEST_F(UiDialog, UnansweredBoxTakesItsDefaultButton)
{
    EXPECT_EQ(AfxMessageBox("Saved."), IDOK);
    EXPECT_EQ(AfxMessageBox("Go on?", MB_OKCANCEL), IDOK);
    EXPECT_EQ(AfxMessageBox("Delete?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(AfxMessageBox("Save?", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    const CUiScript::MsgBoxRecord& box = CUiScript::MessageBoxes()[0];
    EXPECT_EQ(box.caption, "Tolvex");
    EXPECT_FALSE(box.answered);
}

// A chooser answers the boxes no answer was queued for, seeing each box's text and type.
TEST_F(UiDialog, AChooserAnswersBoxesAfterTheQueuedAnswers)
{
    struct ChooserGoes
    {
        ~ChooserGoes() { CUiScript::SetChooser(nullptr); }
    } goes;
    QStringList seen;
    CUiScript::SetChooser([&seen](const QString& text, unsigned type) {
        seen << text;
        return CUiScript::Buttons(type).last();
    });
    AnswerBoxes({IDYES});
    EXPECT_EQ(AfxMessageBox("First?", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(AfxMessageBox("Second?", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox("Done."), IDOK);
    CUiScript::SetChooser(nullptr);
    EXPECT_EQ(AfxMessageBox("Delete?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(seen, (QStringList{"Second?", "Done."}));
    EXPECT_TRUE(CUiScript::MessageBoxes()[1].answered);
    EXPECT_FALSE(CUiScript::MessageBoxes()[3].answered);
}

void LeaveAScriptUnused()
{
    CUiScript::PushModal([](QDialog*) {});
    ExpectUiScriptsUsed();
}

TEST_F(UiDialog, ScriptMistakesAreReported)
{
    // An answer the box has no button for.
    AnswerBoxes({IDNO});
    EXPECT_EQ(AfxMessageBox("Done."), IDNO);
    // A modal dialog without a script, and a script that leaves its dialog open: both end as Cancel.
    CDlgSample first;
    EXPECT_EQ(first.DoModal(), IDCANCEL);
    CDlgSample second;
    ExpectModal<CDlgSample>([](CDlgSample& d) { d.SetDlgItemText(IDC_COUNT, "8"); });
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    EXPECT_EQ(second.m_nCount, 5);
    EXPECT_FALSE(second.isVisible());

    const QStringList problems = CUiScript::Problems();
    ASSERT_EQ(problems.size(), 3);
    EXPECT_TRUE(problems[0].contains("IDNO"));
    EXPECT_TRUE(problems[1].contains("without a script"));
    EXPECT_TRUE(problems[2].contains("left the dialog open"));
    CUiScript::Reset();

    // What the fixture reports at the end of a test.
    EXPECT_NONFATAL_FAILURE(LeaveAScriptUnused(), "modal script(s) never ran");
}

TEST_F(UiDialog, AnyModalDialogCanBeScripted)
{
    QDialog plain;
    CUiScript::PushModal([](QDialog* d) { d->accept(); });
    EXPECT_EQ(CUiScript::Exec(&plain), QDialog::Accepted);
}

TEST_F(UiDialog, ComboAndListBoxesById)
{
    CDlgSample dlg;
    for (int id : {IDC_KIND, IDC_ITEMS}) {
        SCOPED_TRACE(id);
        dlg.ResetContent(id);
        EXPECT_EQ(dlg.AddString(id, "Line"), 0);
        EXPECT_EQ(dlg.GetCurSel(id), -1); // adding selects nothing
        EXPECT_EQ(dlg.AddString(id, "Text"), 1);
        EXPECT_EQ(dlg.InsertString(id, 1, "Arc"), 1);
        EXPECT_EQ(dlg.InsertString(id, 5, "Bad"), -1);
        EXPECT_EQ(dlg.GetCount(id), 3);
        EXPECT_EQ(dlg.GetItemText(id, 2), "Text");
        EXPECT_EQ(dlg.FindStringExact(id, "arc"), 1);
        EXPECT_EQ(dlg.FindStringExact(id, "Ar"), -1);
        EXPECT_TRUE(dlg.SetItemData(id, 2, 512));
        EXPECT_EQ(dlg.GetItemData(id, 2), 512);
        EXPECT_EQ(dlg.GetItemData(id, 3), -1);

        EXPECT_TRUE(dlg.SetCurSel(id, 2));
        EXPECT_EQ(dlg.GetDlgItemText(id), "Text");
        EXPECT_FALSE(dlg.SetCurSel(id, 3));
        EXPECT_EQ(dlg.DeleteString(id, 0), 2);
        EXPECT_EQ(dlg.GetCurSel(id), 1); // the selection follows its item
        EXPECT_EQ(dlg.GetItemData(id, 1), 512);
        EXPECT_EQ(dlg.DeleteString(id, 1), 1);
        EXPECT_EQ(dlg.GetCurSel(id), -1); // deleting the selected item leaves none
        EXPECT_EQ(dlg.DeleteString(id, 1), -1);
    }
    // Only the operator's choice notifies.
    EXPECT_EQ(dlg.m_nKindChanges + dlg.m_nItemChanges, 0);
    EXPECT_TRUE(dlg.SelectItem(IDC_KIND, 0));
    EXPECT_TRUE(dlg.SelectItem(IDC_ITEMS, 0));
    EXPECT_EQ(dlg.m_nKindChanges, 1);
    EXPECT_EQ(dlg.m_nItemChanges, 1);
}

TEST_F(UiDialog, OperatorCannotUseDisabledOrHiddenControls)
{
    CDlgSample dlg;
    dlg.Create(nullptr);
    dlg.EnableDlgItem(IDC_ASK, false);
    EXPECT_FALSE(dlg.PressButton(IDC_ASK));
    dlg.ShowDlgItem(IDC_FLAG, false);
    EXPECT_FALSE(dlg.IsDlgItemVisible(IDC_FLAG));
    EXPECT_FALSE(dlg.PressButton(IDC_FLAG));
    EXPECT_EQ(dlg.GetCheck(IDC_FLAG), BST_UNCHECKED);
    dlg.EnableDlgItem(IDC_KIND, false);
    EXPECT_FALSE(dlg.SelectItem(IDC_KIND, 0));
    EXPECT_FALSE(dlg.PressButton(4711));
    EXPECT_TRUE(CUiScript::MessageBoxes().isEmpty());
    EXPECT_EQ(dlg.m_nKindChanges, 0);

    dlg.EnableDlgItem(IDC_ASK, true);
    EXPECT_TRUE(dlg.PressButton(IDC_ASK));
    EXPECT_EQ(BoxTexts(), QStringList{"Delete it?"});
    dlg.DestroyWindow();
}

TEST_F(UiDialog, ValuesByIdOnEachKindOfControl)
{
    CDlgSample dlg;
    QSpinBox* spin = dlg.AddSpin(2001, 0, 10);
    dlg.Bind(2002, spin); // the up-down of the same field
    dlg.SetDlgItemInt(2001, 42);
    EXPECT_EQ(dlg.GetDlgItemInt(2002), 10);

    bool ok = true;
    dlg.SetDlgItemText(IDC_COUNT, "12x");
    EXPECT_EQ(dlg.GetDlgItemInt(IDC_COUNT, &ok), 0);
    EXPECT_FALSE(ok);
    dlg.SetDlgItemDouble(IDC_SCALE, 0.1 + 0.2);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_SCALE), "0.3");
    dlg.SetDlgItemDouble(IDC_SCALE, 2.0 / 3.0, 3);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_SCALE), "0.667");

    // A drop list takes text only as one of its items.
    dlg.SetDlgItemText(IDC_KIND, "Arc");
    EXPECT_EQ(dlg.GetCurSel(IDC_KIND), 1);
    dlg.SetDlgItemText(IDC_KIND, "Circle");
    EXPECT_EQ(dlg.GetCurSel(IDC_KIND), 1);

    dlg.SetCheck(IDC_FLAG, BST_INDETERMINATE);
    EXPECT_EQ(dlg.GetCheck(IDC_FLAG), BST_INDETERMINATE);
    dlg.SetCheck(IDC_MODE_B, BST_CHECKED);
    EXPECT_EQ(dlg.GetRadioIndex(IDC_MODE_A), 1);
    dlg.SetCheck(IDC_MODE_B, BST_UNCHECKED); // code may leave a group without a choice
    EXPECT_EQ(dlg.GetRadioIndex(IDC_MODE_A), -1);

    dlg.SetWindowText("Count");
    EXPECT_EQ(dlg.GetWindowText(), "Count");
    EXPECT_EQ(dlg.GetDlgItem(4711), nullptr);
    EXPECT_EQ(dlg.GetDlgItemText(4711), "");
}

TEST_F(UiDialog, TimerFiresOnTimerWithItsId)
{
    CDlgSample dlg;
    dlg.Create(nullptr);
    dlg.SetTimer(7, 10);
    dlg.SetTimer(7, 10); // restarts the same timer
    ASSERT_TRUE(PumpUntil([&] { return dlg.m_timerIds.size() >= 2; }, "two ticks of the timer"));
    EXPECT_TRUE(dlg.KillTimer(7));
    EXPECT_FALSE(dlg.KillTimer(7));
    EXPECT_EQ(dlg.m_timerIds.count(7), dlg.m_timerIds.size());
    const qsizetype fired = dlg.m_timerIds.size();
    QTest::qWait(50);
    EXPECT_EQ(dlg.m_timerIds.size(), fired);
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_nDestroys, 1);
}

class CBarSample : public CDialogBar
{
public:
    CBarSample() : CDialogBar(2039)
    {
        auto* grid = new QGridLayout(this);
        grid->addWidget(AddEdit(1384), 0, 0);
    }
    double m_dDistance = 1.0;
    int m_nInits = 0;

protected:
    bool OnInitDialog() override
    {
        ++m_nInits;
        return CDialogBar::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1384, m_dDistance); }
};

TEST_F(UiDialog, PanelInitialisesOnceAndExchangesData)
{
    QWidget frame;
    CBarSample bar;
    EXPECT_TRUE(bar.Create(&frame));
    EXPECT_FALSE(bar.Create(&frame));
    EXPECT_EQ(bar.m_nInits, 1);
    EXPECT_EQ(bar.GetDlgItemText(1384), "1");
    bar.SetDlgItemText(1384, "2.5");
    EXPECT_TRUE(bar.UpdateData(true));
    EXPECT_DOUBLE_EQ(bar.m_dDistance, 2.5);
    bar.SetDlgItemText(1384, "far");
    EXPECT_FALSE(bar.UpdateData(true));
    EXPECT_DOUBLE_EQ(bar.m_dDistance, 2.5);
    EXPECT_EQ(BoxTexts(), QStringList{"Please enter a number."});
}

// A page of numbered edits in a scroll area, above OK and Cancel: the shape of the settings dialogs.
class CDlgTall : public CDialog
{
public:
    explicit CDlgTall(int rows) : CDialog(0), m_nRows(rows)
    {
        auto* top = new QVBoxLayout(this);
        m_pArea = new QScrollArea(this);
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        for (int i = 0; i < rows; ++i)
            form->addRow(QString("Setting number %1").arg(i), AddEdit(2000 + i));
        m_pArea->setWidget(page);
        m_pArea->setWidgetResizable(true);
        top->addWidget(m_pArea);
        top->addWidget(AddButton(IDOK, "OK"));
        top->addWidget(AddButton(IDCANCEL, "Cancel"));
    }
    // Rows enough that the page is taller than share of the screen's height.
    static int RowsTallerThan(double share)
    {
        const int limit = int(QGuiApplication::primaryScreen()->availableGeometry().height() * share);
        int rows = 1;
        while (CDlgTall(rows).m_pArea->widget()->sizeHint().height() <= limit)
            ++rows;
        return rows;
    }
    using CCtrlHost::FitWindowToContent;

    // Shows the dialog; true when no scroll bar shows and every edit lies inside the dialog.
    bool ShowsEverything()
    {
        show();
        QCoreApplication::processEvents();
        if (m_pArea->verticalScrollBar()->isVisible() || m_pArea->horizontalScrollBar()->isVisible())
            return false;
        for (int i = 0; i < m_nRows; ++i) {
            const QWidget* edit = GetDlgItem(2000 + i);
            const QRect inDialog(edit->mapTo(this, QPoint(0, 0)), edit->size());
            if (!rect().contains(inDialog))
                return false;
        }
        return true;
    }

    int m_nRows = 0;
    QScrollArea* m_pArea = nullptr;
};

TEST_F(UiDialog, DialogOpensAtTheSizeOfItsContentWithinTheScreen)
{
    // Taller than the two thirds of the screen that Qt's own first size allows, but not taller
    // than the screen.
    CDlgTall modal(CDlgTall::RowsTallerThan(0.7));
    ExpectModal<CDlgTall>([](CDlgTall& d) {
        EXPECT_TRUE(d.ShowsEverything());
        d.PressButton(IDOK);
    });
    EXPECT_EQ(modal.DoModal(), IDOK);

    const struct
    {
        const char* name;
        QSize screen;
        QSize own;   // the size the dialog's code gave it, empty: none
        bool whole;
    } cases[] = {
        {"laptop screen", {1366, 768}, {}, true},
        {"own larger size kept", {1366, 768}, {900, 700}, true},
        {"small screen bounds it", {500, 300}, {}, false},
        {"own size bounded too", {500, 300}, {900, 700}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgTall d(18);
        if (!c.own.isEmpty())
            d.resize(c.own);
        d.FitWindowToContent(QRect(QPoint(0, 0), c.screen));
        EXPECT_LE(d.width(), c.screen.width());
        EXPECT_LE(d.height(), c.screen.height());
        if (!c.own.isEmpty() && c.whole) {
            EXPECT_GE(d.width(), c.own.width());
            EXPECT_GE(d.height(), c.own.height());
        }
        EXPECT_EQ(d.ShowsEverything(), c.whole);
    }
}

TEST_F(UiDialog, WorkDirectoryIsPrivateAndPublished)
{
    EXPECT_TRUE(workDir.path().endsWith('/'));
    EXPECT_EQ(qEnvironmentVariable("TOLVEX_WORKDIR"), workDir.path());
    for (const char* sub : {"PLUG", "LANG", "FONT", "PARAM", "res"})
        EXPECT_TRUE(QDir(workDir.path() + sub).exists()) << sub;
    EXPECT_TRUE(workDir.writeFile("PARAM/sub/custom.ini", "[MARK]\nTOTALNUM=5\n"));
    EXPECT_EQ(workDir.readFile("PARAM/sub/custom.ini"), "[MARK]\nTOTALNUM=5\n");
    {
        TestWorkDir inner;
        EXPECT_EQ(qEnvironmentVariable("TOLVEX_WORKDIR"), inner.path());
    }
    EXPECT_EQ(qEnvironmentVariable("TOLVEX_WORKDIR"), workDir.path());
}

} // namespace
