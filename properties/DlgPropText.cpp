#include "properties/DlgPropText.h"

#include "properties/DlgCharParam.h"
#include "properties/DlgTextVarPages.h"
#include "properties/PosSizeFields.h"
#include "properties/TextPageTools.h"

#include "core/AppIcons.h"
#include "core/DlgBarCode.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

bool IsTextType(int type)
{
    return type == ENT_TEXT || type == ENT_CIRCLETEXT || type == ENT_PATHTEXT;
}

// Trailing white space goes, then every CR (pasted CR LF): the stored text has LF breaks only.
QString FromPageText(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    s.remove(QLatin1Char('\r'));
    return s;
}

// The text's two rebuilds, as every write ends.
void Rebuild(CEntSuperText& clone)
{
    clone.RebuildAllStrCurve();
    clone.RebuildAllStrCurve(0, 1);
    clone.UpdateBox(UPDATEBOX_SELF);
}

} // namespace

CDlgPropText::CDlgPropText()
    : CPropPage(IDD, {ENT_TEXT, ENT_CIRCLETEXT, ENT_PATHTEXT}, PAGEKEY_ALTA)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_FONT_CAPTION, QString()), 0, 0);
    grid->addWidget(AddCombo(IDC_FONTTYPE), 0, 1, 1, 2);
    m_pFontList = new CFontComboBox(this);
    Bind(IDC_FONT, m_pFontList);
    grid->addWidget(m_pFontList, 1, 1, 1, 2);
    grid->addWidget(AddStatic(IDC_HEIGHT_CAPTION, QString()), 2, 0);
    grid->addWidget(AddEdit(IDC_HEIGHT), 2, 1, 1, 2);
    grid->addWidget(AddStatic(IDC_TEXT_CAPTION, QString()), 3, 0);
    grid->addWidget(AddMultiEdit(IDC_TEXT), 3, 1, 1, 2);
    grid->addWidget(AddCheck(IDC_VALID, QString()), 4, 0);
    grid->addWidget(AddCheck(IDC_ENVARTEXT, QString()), 4, 1);
    grid->addWidget(AddCombo(IDC_VARKIND), 4, 2);
    grid->addWidget(AddGroup(IDC_VARFRAME, QString()), 5, 0, 1, 3);
    auto* tools = new QHBoxLayout;
    const std::pair<int, int> toolIcons[] = {
        {IDC_CHARPARAM, APP_ICON_CHARFORMAT}, {IDC_BARCODE, APP_ICON_BARCODE}, {IDC_PATHFONT, APP_ICON_PATH},
        {IDC_EXPORT, APP_ICON_EXPORT},        {IDC_HATCH, APP_ICON_HATCH},
    };
    for (const auto& [id, icon] : toolIcons) {
        QPushButton* b = AddButton(id, QString());
        b->setAutoDefault(false);
        gf_SetButtonIcon(b, icon);
        tools->addWidget(b);
    }
    tools->addStretch(1);
    grid->addLayout(tools, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);

    HandleControl(IDC_FONTTYPE, CBN_SELCHANGE, [this] { OnFontTypeChange(); });
    HandleControl(IDC_FONT, CBN_SELCHANGE, [this] {
        m_bFontPicked = true;
        NotifyModified(PAGE_CHANGED);
        CheckBarcode();
    });
    HandleControl(IDC_TEXT, EN_CHANGE, [this] {
        NotifyModified(PAGE_CHANGED);
        CheckBarcode();
    });
    HandleControl(IDC_HEIGHT, EN_CHANGE, [this] { NotifyModified(PAGE_CHANGED); });
    HandleClick(IDC_HATCH, [this] { OnTextHatch(); });
    HandleClick(IDC_BARCODE, [this] { OnBarCode(); });
    HandleClick(IDC_PATHFONT, [this] { OnPathFont(); });
    HandleClick(IDC_CHARPARAM, [this] { OnCharParam(); });
    HandleClick(IDC_EXPORT, [this] { OnExportText(); });
    HandleClick(IDC_ENVARTEXT, [this] { OnEnableVarText(); });
    HandleControl(IDC_VARKIND, CBN_SELCHANGE, [this] { ShowVarTextPage(); });
    connect(m_pFontList, &CFontComboBox::previewWanted, this, [this] { SetPreviewSample(); });
}

CDlgPropText::~CDlgPropText()
{
    m_pFontList->SetPreviewWnd(nullptr);
}

void CDlgPropText::SetPreviewSample()
{
    if (!m_pPreview)
        return;
    const QString text = GetDlgItemText(IDC_TEXT);
    m_pPreview->m_strSample = text.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0);
    m_pPreview->update();
}

void CDlgPropText::SetTexts()
{
    ResetContent(IDC_FONTTYPE);
    AddString(IDC_FONTTYPE, gf_Str("FONTTYPE_TTF", "TrueType Font"));
    AddString(IDC_FONTTYPE, gf_Str("FONTTYPE_JSF", "Jsf Font"));
    AddString(IDC_FONTTYPE, gf_Str("FONTTYPE_DMF", "DotMatrix Font"));
    AddString(IDC_FONTTYPE, gf_Str("FONTTYPE_BCF", "BarCode Font"));
    AddString(IDC_FONTTYPE, gf_Str("FONTTYPE_SHX", "SHX Font"));
    SetCurSel(IDC_FONTTYPE, 0);
    ResetContent(IDC_VARKIND);
    AddString(IDC_VARKIND, gf_Str("KEYBOARD", "Keyboard"));
    AddString(IDC_VARKIND, gf_Str("DATE", "Date Code"));
    AddString(IDC_VARKIND, gf_Str("SERIAL", "Serial number"));
    AddString(IDC_VARKIND, gf_Str("LISTFILE", "List File"));
    AddString(IDC_VARKIND, gf_Str("DYNAMICFILE", "Dynamic File"));
    SetCurSel(IDC_VARKIND, 0);
    SetDlgItemText(IDC_FONT_CAPTION, gf_Str("FONT", "Font"));
    SetDlgItemText(IDC_HEIGHT_CAPTION, gf_Str("HEIGHT", "Height"));
    SetDlgItemText(IDC_TEXT_CAPTION, gf_Str("TEXT", "Text"));
    SetDlgItemText(IDC_VALID, gf_Str("VALID", "Valid"));
    SetDlgItemText(IDC_ENVARTEXT, gf_Str("ENVARTEXT", "Enable variable Text"));
    // The list changed: the font list is refilled on the next use.
    m_nLastFontType = -1;
}

bool CDlgPropText::OnInitDialog()
{
    CPropPage::OnInitDialog();
    SetTexts();
    EnableDlgItem(IDC_VALID, false);
    auto* frame = GetDlgItem<QWidget>(IDC_VARFRAME);
    auto* frameLayout = new QVBoxLayout(frame);
    m_varPages = gf_CreateTextVarPages(frame);
    for (CDlgTextVarPage* p : m_varPages) {
        frameLayout->addWidget(p);
        connect(p, &CDlgTextVarPage::textString, this, [this](const QString& t) { OnSetTextString(t); });
        connect(p, &CDlgTextVarPage::enterPressed, this, [this] { OnModify(); });
        connect(p, &CDlgTextVarPage::modified, this, [this] { NotifyModified(PAGE_CHANGED); });
    }
    ShowDlgItem(IDC_VARKIND, false);
    ShowDlgItem(IDC_VARFRAME, false);
    ShowControlsForType(0);
    if (auto* edit = GetDlgItem<QPlainTextEdit>(IDC_TEXT))
        edit->setTabChangesFocus(true);
    m_pPreview = std::make_unique<CTextPreviewWnd>();
    m_pFontList->SetPreviewBeside(1);
    FillFontList();
    return true;
}

int CDlgPropText::FontTypeOfAttrib(int attrib)
{
    return CTextPageModel::KindOfAttrib(attrib);
}

void CDlgPropText::FillFontList()
{
    const int type = GetCurSel(IDC_FONTTYPE);
    // Barcode fonts have no outlines to preview.
    m_pFontList->SetPreviewWnd(type == FONTTYPE_BCF ? nullptr : m_pPreview.get());
    if (type == m_nLastFontType)
        return;
    ResetContent(IDC_FONT);
    for (const QString& name : CTextPageModel::FontNames(gf_GetFontMgr(), type))
        AddString(IDC_FONT, name);
    SetCurSel(IDC_FONT, 0);
    m_nLastFontType = type;
}

void CDlgPropText::ShowControlsForType(int fontType)
{
    const bool barcode = fontType == FONTTYPE_BCF;
    ShowDlgItem(IDC_VALID, barcode);
    ShowDlgItem(IDC_BARCODE, barcode);
    for (int id : {IDC_HEIGHT_CAPTION, IDC_HEIGHT, IDC_TEXT_CAPTION, IDC_CHARPARAM})
        ShowDlgItem(id, !barcode);
    ShowDlgItem(IDC_PATHFONT, !barcode && m_bCircleOrPath);
}

void CDlgPropText::OnFontTypeChange()
{
    FillFontList();
    m_bFontPicked = true;
    ShowControlsForType(GetCurSel(IDC_FONTTYPE));
    NotifyModified(PAGE_CHANGED);
    CheckBarcode();
}

void CDlgPropText::CheckBarcode()
{
    const int sel = GetCurSel(IDC_FONT);
    if (GetCurSel(IDC_FONTTYPE) != FONTTYPE_BCF || sel < 0)
        return;
    const int valid = m_model.CheckBarcode(gf_GetFontMgr(), GetItemText(IDC_FONT, sel), FromPageText(GetDlgItemText(IDC_TEXT)));
    if (valid < 0)
        return;
    if (!valid)
        NotifyModified(PAGE_CLEAN);
    SetCheck(IDC_VALID, valid);
}

CDlgTextVarPage* CDlgPropText::GetVarPage(int kind) const
{
    return kind >= 0 && kind < int(m_varPages.size()) ? m_varPages[size_t(kind)] : nullptr;
}

void CDlgPropText::ShowVarControls(bool plainText)
{
    ShowDlgItem(IDC_ENVARTEXT, plainText);
    const bool on = plainText && GetCheck(IDC_ENVARTEXT) == BST_CHECKED;
    ShowDlgItem(IDC_VARKIND, on);
    ShowDlgItem(IDC_VARFRAME, on);
}

void CDlgPropText::ShowVarTextPage()
{
    const int kind = GetCurSel(IDC_VARKIND);
    for (int k = 0; k < int(m_varPages.size()); ++k)
        m_varPages[size_t(k)]->ShowWindow(k == kind ? SW_SHOW : SW_HIDE);
    CheckBarcode();
}

void CDlgPropText::OnEnableVarText()
{
    ShowVarControls(true);
    ShowVarTextPage();
    NotifyModified(PAGE_CHANGED);
}

void CDlgPropText::OnSetTextString(const QString& text)
{
    // The edit holds LF breaks as the text does; setting it is the text change.
    SetDlgItemText(IDC_TEXT, text);
}

void CDlgPropText::LoadFromEntity(CEntity* ent)
{
    CFontMgr* fm = gf_GetFontMgr();
    if (!fm || !ent || !IsTextType(ent->GetType()))
        return;
    const auto* text = static_cast<const CEntText*>(ent);
    const int type = ent->GetType();
    m_bCircleOrPath = type == ENT_CIRCLETEXT || type == ENT_PATHTEXT;
    const int fontId = text->m_font.m_nFontID;
    const int fontType = FontTypeOfAttrib(fm->GetFontAttrib(fontId));
    if (fontType >= 0)
        SetCurSel(IDC_FONTTYPE, fontType);
    ShowControlsForType(GetCurSel(IDC_FONTTYPE));
    FillFontList();
    // The font's place among the fonts of the kind; the first font when it is not there.
    const int row = CTextPageModel::FontRow(fm, GetCurSel(IDC_FONTTYPE), fontId);
    SetCurSel(IDC_FONT, row >= 0 ? row : 0);
    m_bFontPicked = false;

    m_model.Load(*text, fm);
    SetCheck(IDC_ENVARTEXT, text->m_bVarText ? BST_CHECKED : BST_UNCHECKED);
    SetCurSel(IDC_VARKIND, text->m_nVarKind >= VARTEXT_KEYBOARD && text->m_nVarKind < VARTEXT_DYNFILE
                               ? text->m_nVarKind : VARTEXT_DYNFILE);
    for (CDlgTextVarPage* p : m_varPages)
        p->LoadFrom(*text);
    ShowVarControls(true);
    ShowVarTextPage();
    SetDlgItemExact(IDC_HEIGHT, gf_GetFloatStr(m_model.m_dHeight, 3) + gf_GetUnitStr(), m_model.m_dHeight);
    // The edit holds LF breaks as the text does.
    SetDlgItemText(IDC_TEXT, m_model.m_strText);
    if (auto* edit = GetDlgItem<QPlainTextEdit>(IDC_TEXT))
        edit->selectAll();
}

bool CDlgPropText::ReadControls()
{
    double h = GetDlgItemNumber(IDC_HEIGHT);
    if (!std::isfinite(h) || h < CTextPageModel::MIN_HEIGHT)
        h = CTextPageModel::MIN_HEIGHT;
    m_model.m_dHeight = h;
    m_model.m_strText = FromPageText(GetDlgItemText(IDC_TEXT));
    return GetCurSel(IDC_FONT) >= 0 && !GetItemText(IDC_FONT, GetCurSel(IDC_FONT)).isEmpty();
}

bool CDlgPropText::WriteVarText(CEntText* clone)
{
    const int kind = GetCurSel(IDC_VARKIND);
    clone->m_bVarText = GetCheck(IDC_ENVARTEXT) == BST_CHECKED ? 1 : 0;
    clone->m_nVarKind = kind >= VARTEXT_KEYBOARD && kind < VARTEXT_DYNFILE ? kind : VARTEXT_DYNFILE;
    // The file pages share the text's file name: the page of the kind writes last.
    const int filePage = clone->m_nVarKind == VARTEXT_DYNFILE ? VARTEXT_DYNFILE : VARTEXT_LISTFILE;
    for (int k = 0; k < int(m_varPages.size()); ++k)
        if (k != filePage && !m_varPages[size_t(k)]->SaveTo(*clone))
            return false;
    return !GetVarPage(filePage) || GetVarPage(filePage)->SaveTo(*clone);
}

int CDlgPropText::FontIdToWrite(const CEntSuperText& text) const
{
    CFontMgr* fm = gf_GetFontMgr();
    const int id = m_bFontPicked && fm ? fm->GetFontID(GetItemText(IDC_FONT, GetCurSel(IDC_FONT))) : -1;
    return id >= 0 ? id : text.m_font.m_nFontID;
}

bool CDlgPropText::WriteTextToClone(CEntSuperText* clone)
{
    if (!WriteVarText(static_cast<CEntText*>(clone)))
        return false;
    // The text page has no spacing controls: the text's spacing goes back as loaded.
    m_lastSet = m_model.WriteText(*clone, FontIdToWrite(*clone), m_model.m_dSpaceValue, m_model.m_nSpaceMode);
    m_model.WritePath(*clone);
    return true;
}

void CDlgPropText::StoreTextDefaults(const tagFontSet& set, const CEntSuperText& clone, bool modify)
{
    if (m_model.StoreAfterWrite(set, clone, modify))
        MessageBox(gf_Str("SAVECFGFAILED", "Failed to save the configuration file!"), QString(),
                   MB_OK | MB_ICONEXCLAMATION);
}

CEntity* CDlgPropText::ApplyToEntity(CEntity* ent)
{
    if (!ent || !IsTextType(ent->GetType()) || !gf_GetFontMgr())
        return ent;
    if (!ReadControls())
        return ent;
    std::unique_ptr<CEntSuperText> clone(static_cast<CEntSuperText*>(ent->GetTreeCopy()));
    if (!clone || !WriteTextToClone(clone.get()))
        return ent;
    Rebuild(*clone);
    auto* t = static_cast<CEntText*>(clone.get());
    t->m_nLineNo = std::max(t->m_nLineNo, 0);
    if (!ent->UD_Replace(clone.get()))
        return ent;
    StoreTextDefaults(m_lastSet, *clone, false);
    return clone.release();
}

CEntSuperText* CDlgPropText::PickedText() const
{
    CFennix* dm = gf_GetFennix();
    if (!dm || dm->GetPickCount() != 1)
        return nullptr;
    CEntity* e = dm->GetPickHead();
    return e && IsTextType(e->GetType()) ? static_cast<CEntSuperText*>(e) : nullptr;
}

void CDlgPropText::OnModify()
{
    CFennix* dm = gf_GetFennix();
    if (!dm || dm->GetPickCount() != 1 || !gf_GetFontMgr())
        return;
    const bool haveFont = ReadControls();
    CEntSuperText* text = PickedText();
    // A value a sub-page refuses leaves the text as it is (the page said why).
    std::unique_ptr<CEntSuperText> clone;
    if (text && haveFont) {
        clone.reset(static_cast<CEntSuperText*>(text->GetTreeCopy()));
        if (WriteTextToClone(clone.get())) {
            m_model.WriteExport(*clone);
            Rebuild(*clone);
        } else {
            clone.reset();
        }
    }
    if (clone) {
        Box2d old = dm->GetPickArrayBox();
        CEntSuperText* placed = nullptr;
        {
            // Named literally: the undo list shows the same word whatever the language.
            CApplyStep step(dm, QStringLiteral("Modify"));
            text->Pick(0);
            clone->Pick(0);
            if (text->UD_Replace(clone.get()))
                placed = clone.release();
            else
                placed = text;
            dm->PickEntity(placed, 1);
        }
        old += placed->GetArrayBox();
        ShowAfterApply(old);
        if (placed != text)
            StoreTextDefaults(m_lastSet, *placed, true);
        return;
    }
    if (QWidget* active = gf_GetActiveWnd())
        active->setFocus();
}

void CDlgPropText::OnCharParam()
{
    if (!PickedText())
        return;
    // Apply hands the values over at once while the dialog stays open.
    CDlgCharParam dlg(this, [this](const CDlgCharParam& d) { ApplyCharParam(d.GetForPage()); });
    dlg.SetFromPage(m_model.GiveCharParam(GetCurSel(IDC_FONTTYPE)));
    if (dlg.DoModal() == IDOK)
        ApplyCharParam(dlg.GetForPage());
}

void CDlgPropText::ApplyCharParam(CTextPageModel::CharParam p)
{
    m_model.TakeCharParam(p);
    NotifyModified(PAGE_CHANGED);
    OnModify();
}

void CDlgPropText::OnExportText()
{
    if (PickedText() && gf_RunTextExportTool(m_model))
        OnModify();
}

void CDlgPropText::OnPathFont()
{
    if (PickedText())
        gf_RunTextPathTool(this, this, m_model);
}

void CDlgPropText::ApplyPathFont(const CDlgPathFont& dlg)
{
    m_model.TakePathParam(gf_PathParamFromDialog(m_model.GivePathParam(), dlg));
    NotifyModified(PAGE_CHANGED);
    OnModify();
}

void CDlgPropText::OnTextHatch()
{
    gf_RunTextHatchTool(m_model, gf_GetFennix(), PickedText());
}

void CDlgPropText::MoveDatumToOrigin()
{
    CFennix* dm = gf_GetFennix();
    if (!dm || dm->GetPickCount() < 1)
        return;
    Box2d old = dm->GetPickArrayBox();
    const CTolvexCfg* cfg = gf_GetCfg();
    CTextPageModel::MovePickToOrigin(dm, cfg ? cfg->m_nOriginPtNum : 0);
    old += dm->GetPickArrayBox();
    ShowAfterApply(old);
}

bool CDlgPropText::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (w && w != this && isAncestorOf(w) && !(key->modifiers() & Qt::AltModifier)) {
            const bool inText = w == GetDlgItem<QWidget>(IDC_TEXT)
                || (GetDlgItem<QWidget>(IDC_TEXT) && GetDlgItem<QWidget>(IDC_TEXT)->isAncestorOf(w));
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !inText) {
                OnModify();
                return true;
            }
            if (key->key() == Qt::Key_F5) {
                OnModify();
                MoveDatumToOrigin();
                return true;
            }
        }
    }
    return CPropPage::eventFilter(watched, event);
}

void CDlgPropText::OnBarCode()
{
    // The barcode dialog edits the text and the record of the page's barcode font; OK writes
    // both as one step.
    CEntSuperText* text = PickedText();
    if (!text || GetCurSel(IDC_FONTTYPE) != FONTTYPE_BCF || !ReadControls())
        return;
    QString str = m_model.m_strText, record = text->m_strBarCodeFont;
    if (!EditBarCode(this, GetItemText(IDC_FONT, GetCurSel(IDC_FONT)), str, record))
        return;
    SetDlgItemText(IDC_TEXT, str);
    m_model.m_barCode = CBarCodeFont::InCfgUnit();
    BarCodeFromText(record, m_model.m_barCode);
    // The barcode font chosen here is the one to write.
    m_bFontPicked = true;
    OnModify();
}
