#include "platform/fennix/command/PlugMgr.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/plarn/QStaticColorBar.h"
#include "settings/DlgIOMask.h"
#include "settings/DlgPassword.h"
#include "settings/DlgSysParam.h"
#include "settings/DlgUserEdit.h"
#include "settings/ProgramChooser.h"
#include "settings/SysAutoSavePage.h"
#include "settings/SysColorPage.h"
#include "settings/SysGeneralPage.h"
#include "settings/SysLanguagePage.h"
#include "settings/SysMoveRotatePage.h"
#include "settings/SysPlugPage.h"
#include "settings/SysUserPage.h"
#include "settings/SysWorkSpacePage.h"
#include "tests/support/TolvexTest.h"

#include <QDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

class SysParamDlgTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetWorkPath(workDir.path() + "/");
        gf_SetLangPath(workDir.path() + "/LANG/");
    }
    void TearDown() override
    {
        gf_SetProgramChooser({});
        CQStaticColorBar::SetChooser({});
        gf_SetPlugMgr(nullptr);
        gf_SetUserMgr(nullptr);
        TolvexTest::TearDown();
    }

    // Runs the dialog on cfg; script works on the open dialog and ends it.
    int Run(CTolvexCfg& c, std::function<void(CDlgSysParam&)> script)
    {
        ExpectModal<CDlgSysParam>([script](CDlgSysParam& d) { script(d); });
        CDlgSysParam dlg;
        dlg.m_pCfg = &c;
        return dlg.DoModal();
    }

    CTolvexCfg cfg;
};

template <class P>
P* Page(CDlgSysParam& d, int page)
{
    return dynamic_cast<P*>(d.GetPage(page));
}

// The operator clicking a tree entry.
void ShowPage(CDlgSysParam& d, int page)
{
    d.GetDlgItem<QTreeWidget>(CDlgSysParam::IDC_TREE)->setCurrentItem(d.GetItem(page));
}

int VisiblePages(CDlgSysParam& d)
{
    int n = 0;
    for (int i = 0; i < CDlgSysParam::PAGE_COUNT; ++i)
        n += d.GetPage(i)->IsWindowVisible() ? 1 : 0;
    return n;
}

TEST_F(SysParamDlgTest, OpensOnGeneralWithoutSelectionAndShowsOnePageAtATime)
{
    Run(cfg, [](CDlgSysParam& d) {
        auto* tree = d.GetDlgItem<QTreeWidget>(CDlgSysParam::IDC_TREE);
        EXPECT_TRUE(tree->selectedItems().isEmpty());
        EXPECT_EQ(d.GetShownPage(), CDlgSysParam::PAGE_GENERAL);
        EXPECT_EQ(VisiblePages(d), 1);
        EXPECT_EQ(d.GetItem(CDlgSysParam::PAGE_LANGUAGE)->text(0), "Language");
        Page<CSysPage>(d, CDlgSysParam::PAGE_WORKSPACE)->SetDlgItemText(CSysWorkSpacePage::IDC_LEFT, "-3.00");
        for (int page : {3, 1, 7, 2, 0, 6}) {
            ShowPage(d, page);
            EXPECT_EQ(d.GetShownPage(), page);
            EXPECT_EQ(VisiblePages(d), 1);
        }
        // A page shown again keeps what the operator left in it.
        ShowPage(d, CDlgSysParam::PAGE_WORKSPACE);
        EXPECT_EQ(d.GetPage(CDlgSysParam::PAGE_WORKSPACE)->GetDlgItemText(CSysWorkSpacePage::IDC_LEFT), "-3.00");
        d.PressButton(IDCANCEL);
    });
}

std::vector<int> g_applied;

class RecordingPage : public CSysPage
{
public:
    explicit RecordingPage(int slot) : CSysPage(0), m_nSlot(slot) {}
    void Apply() override { g_applied.push_back(m_nSlot); }
    int m_nSlot;
};

TEST_F(SysParamDlgTest, OkAppliesPagesInOrderAndCancelAppliesNone)
{
    for (int end : {IDOK, IDCANCEL}) {
        g_applied.clear();
        ExpectModal<CDlgSysParam>([end](CDlgSysParam& d) { d.PressButton(end); });
        CDlgSysParam dlg;
        for (int i = 0; i < CDlgSysParam::PAGE_COUNT; ++i)
            dlg.SetPage(i, std::make_unique<RecordingPage>(i));
        dlg.m_pCfg = &cfg;
        EXPECT_EQ(dlg.DoModal(), end);
        const std::vector<int> order(CDlgSysParam::APPLY_ORDER.begin(), CDlgSysParam::APPLY_ORDER.end());
        EXPECT_EQ(g_applied, end == IDOK ? order : std::vector<int>{});
    }
    EXPECT_EQ(CDlgSysParam::APPLY_ORDER,
              (std::array<int, 8>{CDlgSysParam::PAGE_WORKSPACE, CDlgSysParam::PAGE_COLOR, CDlgSysParam::PAGE_MOVEROTATE,
                                  CDlgSysParam::PAGE_PLUG, CDlgSysParam::PAGE_AUTOSAVE, CDlgSysParam::PAGE_GENERAL,
                                  CDlgSysParam::PAGE_LANGUAGE, CDlgSysParam::PAGE_USER}));
}

// Untouched values keep every digit, although their edits show only two to four decimals; a
// text the operator changed is read, and a text typed back to what was shown restores the value.
TEST_F(SysParamDlgTest, OnlyChangedTextsAreReadBack)
{
    cfg.m_dGridDist = 1.234;
    cfg.m_dPasteOffsetX = 1.23456;
    cfg.m_dPasteOffsetY = 10 / 25.4;
    cfg.m_dWorkAreaWidth = 110.456;
    cfg.m_dWorkAreaLeft = -50 / 25.4;
    cfg.m_dNudgeDist = 0.12345;
    cfg.m_dBigNudgeScale = 2.345;
    cfg.m_dRotateAngle = 12.3456;
    cfg.m_dToOriginX = 5 / 25.4;
    cfg.m_strRemoteIP = "10.0.0.7";
    cfg.m_bRemoteMark = 1;
    cfg.m_crGrid = qRgb(1, 2, 3);
    CTolvexCfg edited = cfg;
    EXPECT_EQ(Run(edited, [](CDlgSysParam& d) { d.PressButton(IDOK); }), IDOK);
    EXPECT_EQ(edited, cfg);

    CTolvexCfg expected = cfg;
    expected.m_dGridDist = 2.5;
    expected.m_dNudgeDist = 0.123;
    expected.m_dWorkAreaLeft = -1;
    edited = cfg;
    Run(edited, [](CDlgSysParam& d) {
        CSysPage* general = d.GetPage(CDlgSysParam::PAGE_GENERAL);
        CSysPage* ws = d.GetPage(CDlgSysParam::PAGE_WORKSPACE);
        CSysPage* move = d.GetPage(CDlgSysParam::PAGE_MOVEROTATE);
        EXPECT_EQ(general->GetDlgItemText(CSysGeneralPage::IDC_GRID), "1.23");
        general->SetDlgItemText(CSysGeneralPage::IDC_GRID, "2.5");
        // The same number in other words is still the operator's entry.
        move->SetDlgItemText(CSysMoveRotatePage::IDC_NUDGE, "0.1230");
        ws->SetDlgItemText(CSysWorkSpacePage::IDC_LEFT, "-1");
        ws->SetDlgItemText(CSysWorkSpacePage::IDC_WIDTH, "7");
        ws->SetDlgItemText(CSysWorkSpacePage::IDC_WIDTH, "110.46");
        d.PressButton(IDOK);
    });
    EXPECT_EQ(edited, expected);
}

TEST_F(SysParamDlgTest, ATypedNumberIsStoredAsTyped)
{
    // Every number field of the pages, typed with more decimals than it shows.
    const struct
    {
        int page;
        int id;
        const char* typed;
        double CTolvexCfg::*value;
        double stored;
    } cases[] = {
        {CDlgSysParam::PAGE_GENERAL, CSysGeneralPage::IDC_GRID, "1.234", &CTolvexCfg::m_dGridDist, 1.234},
        {CDlgSysParam::PAGE_GENERAL, CSysGeneralPage::IDC_PASTEX, "0.123456", &CTolvexCfg::m_dPasteOffsetX, 0.123456},
        {CDlgSysParam::PAGE_GENERAL, CSysGeneralPage::IDC_PASTEY, "-2.00005", &CTolvexCfg::m_dPasteOffsetY, -2.00005},
        {CDlgSysParam::PAGE_WORKSPACE, CSysWorkSpacePage::IDC_LEFT, "-55.125", &CTolvexCfg::m_dWorkAreaLeft, -55.125},
        {CDlgSysParam::PAGE_WORKSPACE, CSysWorkSpacePage::IDC_BOTTOM, "-4.005", &CTolvexCfg::m_dWorkAreaBottom, -4.005},
        {CDlgSysParam::PAGE_WORKSPACE, CSysWorkSpacePage::IDC_WIDTH, "110.456", &CTolvexCfg::m_dWorkAreaWidth, 110.456},
        {CDlgSysParam::PAGE_WORKSPACE, CSysWorkSpacePage::IDC_HEIGHT, "8.0001", &CTolvexCfg::m_dWorkAreaHeight, 8.0001},
        {CDlgSysParam::PAGE_MOVEROTATE, CSysMoveRotatePage::IDC_NUDGE, "0.0125", &CTolvexCfg::m_dNudgeDist, 0.0125},
        {CDlgSysParam::PAGE_MOVEROTATE, CSysMoveRotatePage::IDC_BIG, "2.345", &CTolvexCfg::m_dBigNudgeScale, 2.345},
        {CDlgSysParam::PAGE_MOVEROTATE, CSysMoveRotatePage::IDC_ROTATE, "-12.3456", &CTolvexCfg::m_dRotateAngle, -12.3456},
        {CDlgSysParam::PAGE_MOVEROTATE, CSysMoveRotatePage::IDC_TOX, "0.005", &CTolvexCfg::m_dToOriginX, 0.005},
        {CDlgSysParam::PAGE_MOVEROTATE, CSysMoveRotatePage::IDC_TOY, "3.14159", &CTolvexCfg::m_dToOriginY, 3.14159},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CTolvexCfg edited = cfg;
        Run(edited, [&c](CDlgSysParam& d) {
            d.GetPage(c.page)->SetDlgItemText(c.id, QString::fromLatin1(c.typed));
            d.PressButton(IDOK);
        });
        EXPECT_EQ(edited.*c.value, c.stored);
    }
}

// One typed value on one page and what Apply stores.
struct PageCase
{
    const char* name;
    int page;
    int id;
    QString text;
    std::function<bool(const CTolvexCfg&)> check;
};

TEST_F(SysParamDlgTest, PagesClampWhatTheyRead)
{
    const PageCase cases[] = {
        {"point 12", CDlgSysParam::PAGE_MOVEROTATE, CSysMoveRotatePage::IDC_PTNUM, "12", [](auto& c) { return c.m_nOriginPtNum == 1; }},
        {"point 9", CDlgSysParam::PAGE_MOVEROTATE, CSysMoveRotatePage::IDC_PTNUM, "9", [](auto& c) { return c.m_nOriginPtNum == 8; }},
        {"point empty", CDlgSysParam::PAGE_MOVEROTATE, CSysMoveRotatePage::IDC_PTNUM, "", [](auto& c) { return c.m_nOriginPtNum == 0; }},
        {"autosave 0", CDlgSysParam::PAGE_AUTOSAVE, CSysAutoSavePage::IDC_INTERVAL, "0", [](auto& c) { return c.m_nAutoSaveInterval == 1; }},
        {"autosave -5", CDlgSysParam::PAGE_AUTOSAVE, CSysAutoSavePage::IDC_INTERVAL, "-5", [](auto& c) { return c.m_nAutoSaveInterval == 1; }},
        {"autosave x", CDlgSysParam::PAGE_AUTOSAVE, CSysAutoSavePage::IDC_INTERVAL, "x", [](auto& c) { return c.m_nAutoSaveInterval == 1; }},
        {"autosave 15min", CDlgSysParam::PAGE_AUTOSAVE, CSysAutoSavePage::IDC_INTERVAL, " 15min", [](auto& c) { return c.m_nAutoSaveInterval == 15; }},
        {"empty ip keeps", CDlgSysParam::PAGE_GENERAL, CSysGeneralPage::IDC_IP, "", [](auto& c) { return c.m_strRemoteIP == "10.1.1.1"; }},
        {"start cleared", CDlgSysParam::PAGE_GENERAL, CSysGeneralPage::IDC_START, "", [](auto& c) { return c.m_strStartProgram.isEmpty(); }},
        {"exit cut", CDlgSysParam::PAGE_GENERAL, CSysGeneralPage::IDC_EXIT, QString(300, 'e'), [](auto& c) { return c.m_strExitProgram == QString(255, 'e'); }},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTolvexCfg edited;
        edited.m_strRemoteIP = "10.1.1.1";
        edited.m_strStartProgram = "/usr/bin/true";
        Run(edited, [&c](CDlgSysParam& d) {
            d.GetPage(c.page)->SetDlgItemText(c.id, c.text);
            d.PressButton(IDOK);
        });
        EXPECT_TRUE(c.check(edited));
    }
}

TEST_F(SysParamDlgTest, ChosenUnitIsOnlyStoredAndOtherPagesKeepTheirUnit)
{
    CTolvexCfg edited;
    Run(edited, [](CDlgSysParam& d) {
        d.GetPage(CDlgSysParam::PAGE_GENERAL)->SelectItem(CSysGeneralPage::IDC_UNIT, 1);
        ShowPage(d, CDlgSysParam::PAGE_WORKSPACE);
        CSysPage* ws = d.GetPage(CDlgSysParam::PAGE_WORKSPACE);
        EXPECT_EQ(ws->GetDlgItemText(CSysWorkSpacePage::IDC_UNIT3), "mm");
        EXPECT_EQ(ws->GetDlgItemText(CSysWorkSpacePage::IDC_WIDTH), "100.00");
        d.PressButton(IDOK);
    });
    EXPECT_EQ(edited.m_nUnitType, 1);
    EXPECT_EQ(edited.m_dWorkAreaWidth, 100.0);
}

TEST_F(SysParamDlgTest, BrowseStoresAtOnceCutTo255AndCancelKeepsThePath)
{
    const QString longPath = "/" + QString(299, 'p');
    for (bool chosen : {true, false}) {
        SCOPED_TRACE(chosen);
        gf_SetProgramChooser([&](const QString& initial, QString& path) {
            EXPECT_EQ(initial, "/bin/old");
            path = longPath;
            return chosen;
        });
        CTolvexCfg edited;
        edited.m_strStartProgram = "/bin/old";
        Run(edited, [&](CDlgSysParam& d) {
            CSysPage* g = d.GetPage(CDlgSysParam::PAGE_GENERAL);
            g->PressButton(CSysGeneralPage::IDC_START_BROWSE);
            EXPECT_EQ(g->GetDlgItemText(CSysGeneralPage::IDC_START), chosen ? longPath.left(255) : "/bin/old");
            d.PressButton(IDCANCEL);
        });
        // The browse writes into the copy at once, even when the dialog is cancelled.
        EXPECT_EQ(edited.m_strStartProgram, chosen ? longPath.left(255) : "/bin/old");
    }
}

TEST_F(SysParamDlgTest, IoMaskShowsBitsAndStoresTheChecks)
{
    for (int end : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(end);
        CTolvexCfg edited;
        edited.m_nInPortMask = 0x0005;
        Run(edited, [end](CDlgSysParam& d) {
            ExpectModal<CDlgIOMask>([end](CDlgIOMask& m) {
                for (int i = 0; i < 16; ++i) {
                    EXPECT_EQ(m.GetCheck(CDlgIOMask::IDC_BIT0 + i), i == 0 || i == 2 ? BST_CHECKED : BST_UNCHECKED) << i;
                    m.SetCheck(CDlgIOMask::IDC_BIT0 + i, i == 15 ? BST_CHECKED : BST_UNCHECKED);
                }
                EXPECT_EQ(m.GetWindowText(), "Input IO mask");
                m.PressButton(end);
            });
            d.GetPage(CDlgSysParam::PAGE_GENERAL)->PressButton(CSysGeneralPage::IDC_INMASK);
            d.PressButton(IDCANCEL);
        });
        EXPECT_EQ(edited.m_nInPortMask, end == IDOK ? 0x8000 : 0x0005);
    }
}

TEST_F(SysParamDlgTest, ColourBarsReturnTheirColours)
{
    CQStaticColorBar::SetChooser([](QRgb& c, QWidget*) {
        c = qRgb(9, 8, 7);
        return true;
    });
    CTolvexCfg edited;
    edited.m_crGuideLine = qRgb(1, 1, 1);
    Run(edited, [](CDlgSysParam& d) {
        auto* page = Page<CSysColorPage>(d, CDlgSysParam::PAGE_COLOR);
        EXPECT_EQ(page->GetBar(CSysColorPage::IDC_GUIDE)->GetColor(), qRgb(1, 1, 1));
        page->GetBar(CSysColorPage::IDC_BK)->ChooseColor();
        d.PressButton(IDOK);
    });
    EXPECT_EQ(edited.m_crBackground, qRgb(9, 8, 7));
    EXPECT_EQ(edited.m_crGuideLine, qRgb(1, 1, 1));
}

TEST_F(SysParamDlgTest, PasswordDialogNamesTheFirstFault)
{
    const struct { const char* name; QString user, pwd, confirm; const char* box; } cases[] = {
        {"blank name", "   ", "a", "a", "Name is null!"},
        {"long name", QString(201, 'n'), "a", "a", "Name is too long!"},
        {"mismatch", "ann", "a", "b", "Password is not same!"},
        {"long password", "ann", QString(101, 'p'), QString(101, 'p'), "Password is too long!"},
        {"sound", "  ann ", "a", "a", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgPassword dlg;
        dlg.m_bNameEditable = 1;
        ExpectModal<CDlgPassword>([&](CDlgPassword& d) {
            d.SetDlgItemText(CDlgPassword::IDC_NAME, c.user);
            d.SetDlgItemText(CDlgPassword::IDC_PWD, c.pwd);
            d.SetDlgItemText(CDlgPassword::IDC_CONFIRM, c.confirm);
            if (c.box)
                AnswerBoxes({IDOK});
            d.PressButton(IDOK);
            if (c.box)
                d.PressButton(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), c.box ? IDCANCEL : IDOK);
        EXPECT_EQ(BoxTexts(), c.box ? QStringList{c.box} : QStringList{});
        if (!c.box)
            EXPECT_EQ(dlg.m_strName, "ann");
        ExpectUiScriptsUsed();
    }
}

// ------------------------------------------------------------------ plug-ins

TEST_F(SysParamDlgTest, PlugStatesToggleAndReachTheManagerOnlyOnOk)
{
    CPlugMgr plugs;
    plugs.AddRecord({"ring.so", "", 0x02000000, 1, 0, 0});
    plugs.AddRecord({"other.so", "", 0x01020003, 0, 0, 0});
    gf_SetPlugMgr(&plugs);
    for (int end : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(end);
        Run(cfg, [end](CDlgSysParam& d) {
            auto* page = Page<CSysPlugPage>(d, CDlgSysParam::PAGE_PLUG);
            QTreeWidget* list = page->GetList();
            ASSERT_EQ(list->topLevelItemCount(), 2);
            EXPECT_EQ(list->topLevelItem(0)->text(2), "2.0.0");
            EXPECT_EQ(list->topLevelItem(1)->text(2), "1.2.3");
            EXPECT_EQ(list->topLevelItem(0)->text(1), "Useable");
            EXPECT_EQ(list->topLevelItem(1)->text(1), "Un-useable");
            ShowPage(d, CDlgSysParam::PAGE_PLUG);
            list->setCurrentItem(list->topLevelItem(0));
            emit list->itemDoubleClicked(list->topLevelItem(0), 0);
            EXPECT_EQ(list->topLevelItem(0)->text(1), "Un-useable");
            list->setCurrentItem(list->topLevelItem(1));
            QTest::keyClick(list, Qt::Key_Space);
            EXPECT_EQ(list->topLevelItem(1)->text(1), "Useable");
            QTest::keyClick(list, Qt::Key_A);
            EXPECT_EQ(list->topLevelItem(1)->text(1), "Useable");
            d.PressButton(end);
        });
        EXPECT_EQ(plugs.GetRecord(0)->m_bEnabled, end == IDOK ? 0 : 1);
        EXPECT_EQ(plugs.GetRecord(1)->m_bEnabled, end == IDOK ? 1 : 0);
    }
}

// ------------------------------------------------------------------ users

class SysUserPageTest : public SysParamDlgTest
{
protected:
    void SetUp() override
    {
        SysParamDlgTest::SetUp();
        admin = new QUser;
        admin->SetName("admin");
        admin->SetAdmin(true);
        admin->SetPassword("root");
        users.AddUser(admin);
        bob = new QUser;
        bob->SetName("bob");
        bob->SetPassword("pw");
        users.AddUser(bob);
        users.SetCurUser(admin);
        gf_SetUserMgr(&users);
        cfg.m_bUserLogin = 1;
    }

    // Runs the dialog on the user page; script gets the page.
    void OnUserPage(std::function<void(CSysPage&)> script, int end = IDCANCEL)
    {
        Run(cfg, [&](CDlgSysParam& d) {
            ShowPage(d, CDlgSysParam::PAGE_USER);
            script(*d.GetPage(CDlgSysParam::PAGE_USER));
            d.PressButton(end);
        });
    }

    // The users as the user file holds them.
    QStringList SavedNames()
    {
        QUserMgr read;
        if (!read.ReadFile(gf_GetUserParamFileName()))
            return {"<no file>"};
        QStringList names;
        for (int i = 0; i < read.Count(); ++i)
            names << read.GetUser(i)->GetName();
        return names;
    }

    QUserMgr users;
    QUser* admin = nullptr;
    QUser* bob = nullptr;
};

TEST_F(SysUserPageTest, EnableStatesFollowAdminLoginBoxAndRestrictionMode)
{
    const struct { const char* name; bool admin; int login; int mode; bool loginBox; bool list; } cases[] = {
        {"admin, login", true, 1, 0, true, true},
        {"admin, no login", true, 0, 0, true, false},
        {"operator, login", false, 1, 0, true, false},
        {"restricted", true, 1, 2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        users.SetCurUser(c.admin ? admin : bob);
        cfg.m_bUserLogin = c.login;
        cfg.m_nWorkMode = c.mode;
        OnUserPage([&](CSysPage& p) {
            EXPECT_EQ(p.IsDlgItemEnabled(CSysUserPage::IDC_LOGIN), c.loginBox);
            for (int id : {CSysUserPage::IDC_LIST, CSysUserPage::IDC_ADD, CSysUserPage::IDC_MODIFY, CSysUserPage::IDC_DELETE})
                EXPECT_EQ(p.IsDlgItemEnabled(id), c.list) << id;
        });
    }
    // Ticking the box enables the list at once for an administrator.
    users.SetCurUser(admin);
    cfg.m_bUserLogin = 0;
    cfg.m_nWorkMode = 0;
    OnUserPage([](CSysPage& p) {
        p.PressButton(CSysUserPage::IDC_LOGIN);
        EXPECT_TRUE(p.IsDlgItemEnabled(CSysUserPage::IDC_ADD));
    }, IDOK);
    EXPECT_EQ(cfg.m_bUserLogin, 1);
    // An operator's tick does not reach the record.
    users.SetCurUser(bob);
    cfg.m_bUserLogin = 0;
    OnUserPage([](CSysPage& p) { p.PressButton(CSysUserPage::IDC_LOGIN); }, IDOK);
    EXPECT_EQ(cfg.m_bUserLogin, 0);
}

TEST_F(SysUserPageTest, DuplicateNameReopensWithTheEnteredDataAndCancelAddsNothing)
{
    OnUserPage([](CSysPage& p) {
        ExpectModal<CDlgUserEdit>([](CDlgUserEdit& e) {
            e.SetDlgItemText(CDlgUserEdit::IDC_NAME, "bob");
            e.SetDlgItemText(CDlgUserEdit::IDC_PWD, "x1");
            e.SetDlgItemText(CDlgUserEdit::IDC_CONFIRM, "x1");
            e.SetCheck(1137, BST_CHECKED);
            e.PressButton(IDOK);
        });
        AnswerBoxes({IDOK});
        ExpectModal<CDlgUserEdit>([](CDlgUserEdit& e) {
            EXPECT_EQ(e.GetDlgItemText(CDlgUserEdit::IDC_NAME), "bob");
            EXPECT_EQ(e.GetDlgItemText(CDlgUserEdit::IDC_PWD), "x1");
            EXPECT_EQ(e.GetCheck(1137), BST_CHECKED);
            e.SetDlgItemText(CDlgUserEdit::IDC_NAME, "carol");
            e.PressButton(IDOK);
        });
        p.PressButton(CSysUserPage::IDC_ADD);
        EXPECT_EQ(BoxTexts(), QStringList{"Already have this user"});
        // Duplicate again, then Cancel in the box.
        ExpectModal<CDlgUserEdit>([](CDlgUserEdit& e) {
            e.SetDlgItemText(CDlgUserEdit::IDC_NAME, "admin");
            e.SetDlgItemText(CDlgUserEdit::IDC_PWD, "x2");
            e.SetDlgItemText(CDlgUserEdit::IDC_CONFIRM, "x2");
            e.PressButton(IDOK);
        });
        AnswerBoxes({IDCANCEL});
        p.PressButton(CSysUserPage::IDC_ADD);
    });
    ASSERT_EQ(users.Count(), 3);
    EXPECT_EQ(users.GetUser(2)->GetName(), "carol");
    EXPECT_TRUE(users.GetUser(2)->CheckPassword("x1"));
    EXPECT_EQ(users.GetUser(2)->GetEnMark(), 1);
    // Saved at once: the Cancel of the dialog keeps it.
    EXPECT_EQ(SavedNames(), QStringList({"admin", "bob", "carol"}));
}

TEST_F(SysUserPageTest, PasswordsMustMatchAndAnUntouchedOneIsKept)
{
    OnUserPage([](CSysPage& p) {
        p.SetCurSel(CSysUserPage::IDC_LIST, 1);
        ExpectModal<CDlgUserEdit>([](CDlgUserEdit& e) {
            EXPECT_FALSE(e.IsDlgItemEnabled(CDlgUserEdit::IDC_NAME));
            EXPECT_EQ(e.GetDlgItemText(CDlgUserEdit::IDC_PWD), "");
            e.SetDlgItemText(CDlgUserEdit::IDC_PWD, "new");
            e.SetDlgItemText(CDlgUserEdit::IDC_CONFIRM, "New");
            AnswerBoxes({IDOK});
            e.PressButton(IDOK);
            EXPECT_EQ(BoxTexts(), QStringList{"Password is not same!"});
            EXPECT_EQ(e.GetDlgItemText(CDlgUserEdit::IDC_CONFIRM), "New");
            e.PressButton(IDCANCEL);
        });
        p.PressButton(CSysUserPage::IDC_MODIFY);
        ExpectModal<CDlgUserEdit>([](CDlgUserEdit& e) {
            e.SetCheck(1135, BST_CHECKED);
            e.PressButton(IDOK);
        });
        p.PressButton(CSysUserPage::IDC_MODIFY);
    });
    EXPECT_TRUE(bob->CheckPassword("pw"));
    EXPECT_EQ(bob->GetEnDevParam(), 1);
    QUserMgr read;
    ASSERT_TRUE(read.ReadFile(gf_GetUserParamFileName()));
    ASSERT_NE(read.FindUser("bob"), nullptr);
    EXPECT_TRUE(read.FindUser("bob")->CheckPassword("pw"));
    EXPECT_EQ(read.FindUser("bob")->GetEnDevParam(), 1);
}

TEST_F(SysUserPageTest, AUserWithoutPasswordIsRefusedWithTheLoginsSentence)
{
    const QString refusal = "%1 has no password and cannot log in. An administrator sets one in "
                            "File > System parameter > User manager > Modify.";
    struct Case { const char* name; const char* pwd; const char* confirm; };
    for (const Case& c : {Case{"nothing typed", nullptr, nullptr}, Case{"typed empty", "", ""}}) {
        SCOPED_TRACE(c.name);
        OnUserPage([&](CSysPage& p) {
            ExpectModal<CDlgUserEdit>([&](CDlgUserEdit& e) {
                e.SetDlgItemText(CDlgUserEdit::IDC_NAME, "dave");
                if (c.pwd) {
                    e.SetDlgItemText(CDlgUserEdit::IDC_PWD, "x");
                    e.SetDlgItemText(CDlgUserEdit::IDC_PWD, c.pwd);
                    e.SetDlgItemText(CDlgUserEdit::IDC_CONFIRM, c.confirm);
                }
                AnswerBoxes({IDOK});
                e.PressButton(IDOK);
                EXPECT_EQ(BoxTexts(), QStringList{refusal.arg("dave")});
                // Still open: a password now makes it.
                e.SetDlgItemText(CDlgUserEdit::IDC_PWD, "d1");
                e.SetDlgItemText(CDlgUserEdit::IDC_CONFIRM, "d1");
                e.PressButton(IDOK);
            });
            p.PressButton(CSysUserPage::IDC_ADD);
        });
        ASSERT_NE(users.FindUser("dave"), nullptr);
        EXPECT_TRUE(users.FindUser("dave")->CheckPassword("d1"));
        delete users.RemoveUser(users.Count() - 1);
        ExpectUiScriptsUsed();
    }

    // A user kept without a password (an older user file) is not saved again as he is.
    bob->SetPasswordHash({}, {}, 0);
    OnUserPage([&](CSysPage& p) {
        p.SetCurSel(CSysUserPage::IDC_LIST, 1);
        ExpectModal<CDlgUserEdit>([&](CDlgUserEdit& e) {
            e.SetCheck(1135, BST_CHECKED);
            AnswerBoxes({IDOK});
            e.PressButton(IDOK);
            EXPECT_EQ(BoxTexts(), QStringList{refusal.arg("bob")});
            e.PressButton(IDCANCEL);
        });
        p.PressButton(CSysUserPage::IDC_MODIFY);
    });
    EXPECT_EQ(bob->GetEnDevParam(), 0);
}

TEST_F(SysUserPageTest, SwitchingLoginOnAsksForTheMissingAdministratorPasswordAndOkWaitsForIt)
{
    admin->SetPasswordHash({}, {}, 0);
    cfg.m_bUserLogin = 0;
    const int end = Run(cfg, [&](CDlgSysParam& d) {
        ShowPage(d, CDlgSysParam::PAGE_USER);
        CSysPage& p = *d.GetPage(CDlgSysParam::PAGE_USER);
        // Asked at the tick; the operator cancels.
        AnswerBoxes({IDOK});
        ExpectModal<CDlgPassword>([](CDlgPassword& w) { w.PressButton(IDCANCEL); });
        p.PressButton(CSysUserPage::IDC_LOGIN);
        ASSERT_EQ(BoxTexts().size(), 1);
        EXPECT_TRUE(BoxTexts().first().contains("admin"));
        // OK asks again and is refused while no password is set.
        AnswerBoxes({IDOK});
        ExpectModal<CDlgPassword>([](CDlgPassword& w) { w.PressButton(IDCANCEL); });
        d.PressButton(IDOK);
        EXPECT_EQ(cfg.m_bUserLogin, 0);
        AnswerBoxes({IDOK});
        ExpectModal<CDlgPassword>([](CDlgPassword& w) {
            EXPECT_EQ(w.GetDlgItemText(CDlgPassword::IDC_NAME), "admin");
            w.SetDlgItemText(CDlgPassword::IDC_PWD, "top");
            w.SetDlgItemText(CDlgPassword::IDC_CONFIRM, "top");
            w.PressButton(IDOK);
        });
        d.PressButton(IDOK);
    });
    EXPECT_EQ(end, IDOK);
    EXPECT_EQ(cfg.m_bUserLogin, 1);
    EXPECT_TRUE(admin->CheckPassword("top"));
    // Hashed into the user file like every other password.
    QUserMgr read;
    ASSERT_TRUE(read.ReadFile(gf_GetUserParamFileName()));
    ASSERT_NE(read.FindUser("admin"), nullptr);
    EXPECT_TRUE(read.FindUser("admin")->CheckPassword("top"));
    EXPECT_FALSE(workDir.readFile("user.dat").contains("top"));

    // With the password set, ticking the box asks nothing.
    cfg.m_bUserLogin = 0;
    OnUserPage([](CSysPage& p) { p.PressButton(CSysUserPage::IDC_LOGIN); }, IDOK);
    EXPECT_EQ(cfg.m_bUserLogin, 1);
    EXPECT_EQ(BoxTexts().size(), 3);
}

TEST_F(SysUserPageTest, AdministratorIsNotDeletedAndAnotherUserIs)
{
    OnUserPage([](CSysPage& p) {
        p.SetCurSel(CSysUserPage::IDC_LIST, 0);
        p.PressButton(CSysUserPage::IDC_DELETE);
        EXPECT_EQ(p.GetCount(CSysUserPage::IDC_LIST), 2);
        p.SetCurSel(CSysUserPage::IDC_LIST, 1);
        p.PressButton(CSysUserPage::IDC_DELETE);
        EXPECT_EQ(p.GetCount(CSysUserPage::IDC_LIST), 1);
    });
    EXPECT_EQ(users.Count(), 1);
    EXPECT_EQ(SavedNames(), QStringList{"admin"});
}

TEST_F(SysUserPageTest, FailedSaveOfTheUserFileIsReported)
{
    // A folder where the user file should be: the file cannot be written.
    ASSERT_TRUE(QDir().mkpath(gf_GetUserParamFileName()));
    OnUserPage([](CSysPage& p) {
        p.SetCurSel(CSysUserPage::IDC_LIST, 1);
        AnswerBoxes({IDOK});
        p.PressButton(CSysUserPage::IDC_DELETE);
        EXPECT_EQ(BoxTexts().size(), 1);
    });
}

// ------------------------------------------------------------------ language

class SysLanguagePageTest : public SysParamDlgTest
{
protected:
    void AddLang(const QString& file, const QString& describable, const QString& language)
    {
        QString text = "[TOLVEX]\n";
        if (!describable.isNull())
            text += "DESCRIBABLE=" + describable + "\n";
        if (!language.isNull())
            text += "LANGUAGE=" + language + "\n";
        text += "[STRING]\nOK=OK\n";
        ASSERT_TRUE(workDir.writeFile("LANG/" + file, text.toUtf8()));
    }

    // The list, and what choosing entry pick stores.
    QStringList Choose(int pick, CTolvexCfg& c)
    {
        QStringList shown;
        Run(c, [&](CDlgSysParam& d) {
            CSysPage* p = d.GetPage(CDlgSysParam::PAGE_LANGUAGE);
            for (int i = 0; i < p->GetCount(CSysLanguagePage::IDC_LANG); ++i)
                shown << p->GetItemText(CSysLanguagePage::IDC_LANG, i);
            if (pick >= 0)
                p->SetCurSel(CSysLanguagePage::IDC_LANG, pick);
            shown << QString::number(p->GetCurSel(CSysLanguagePage::IDC_LANG));
            d.PressButton(IDOK);
        });
        return shown;
    }
};

TEST_F(SysLanguagePageTest, ListsFilesThenEnglishAndStoresTheIdPairs)
{
    AddLang("a_cn.ini", "Simple\\nChinese", "CHINESE_SIMPLIFIED");
    AddLang("b_tw.ini", "Traditional", "CHINESE_TRADITIONAL");
    AddLang("c_de.INI", "Deutsch", QString());
    ASSERT_TRUE(workDir.writeFile("LANG/d_bad.ini", "[OTHER]\nX=1\n"));
    ASSERT_TRUE(workDir.writeFile("LANG/notes.txt", "[TOLVEX]\n"));
    cfg.m_strLangFile = "b_tw.ini";
    cfg.m_nLangPrimary = 7;   // not the file's pair: keeping the stored file must not reread it
    cfg.m_nLangSub = 7;
    EXPECT_EQ(Choose(-1, cfg), QStringList({"Simple\nChinese", "Traditional", "Deutsch", "English", "1"}));
    EXPECT_EQ(cfg.m_strLangFile, "b_tw.ini");
    EXPECT_EQ(cfg.m_nLangPrimary, 7);

    const struct { int pick; const char* file; int primary, sub; } cases[] = {
        {0, "a_cn.ini", 4, 2}, {1, "b_tw.ini", 4, 1}, {2, "c_de.INI", 9, 1}, {3, "DEFENGLISH", 9, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CTolvexCfg edited;
        edited.m_nLangPrimary = 0;
        edited.m_nLangSub = 0;
        edited.m_strLangFile = "other.ini";
        Choose(c.pick, edited);
        EXPECT_EQ(edited.m_strLangFile, c.file);
        EXPECT_EQ(edited.m_nLangPrimary, c.primary);
        EXPECT_EQ(edited.m_nLangSub, c.sub);
    }
}

TEST_F(SysLanguagePageTest, WithoutValidFilesEnglishIsStillListed)
{
    ASSERT_TRUE(workDir.writeFile("LANG/d_bad.ini", "[OTHER]\nX=1\n"));
    cfg.m_strLangFile = "gone.ini";
    EXPECT_EQ(Choose(-1, cfg), QStringList({"English", "-1"}));
    EXPECT_EQ(cfg.m_strLangFile, "gone.ini");
}

} // namespace
