#include "properties/DlgPropText.h"

#include "properties/DlgTextVarPages.h"
#include "properties/PosSizeFields.h"

#include "core/DlgBarCode.h"
#include "core/DlgHatch.h"
#include "platform/fennix/EntHatchGroup.h"
#include "platform/fennix/EntText.h"
#include "platform/fennix/Fennix.h"
#include "platform/fennix/FontMgr.h"
#include "platform/fennix/Language.h"
#include "platform/fennix/PathService.h"
#include "platform/fennix/Registry.h"
#include "platform/fennix/TextHelpers.h"
#include "platform/fennix/TolvexCfg.h"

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
    for (int id : {IDC_CHARPARAM, IDC_BARCODE, IDC_PATHFONT, IDC_EXPORT, IDC_HATCH}) {
        QPushButton* b = AddButton(id, QString());
        b->setAutoDefault(false);
        tools->addWidget(b);
    }
    tools->addStretch(1);
    grid->addLayout(tools, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);

    HandleControl(IDC_FONTTYPE, CBN_SELCHANGE, [this] { OnFontTypeChange(); });
    HandleControl(IDC_FONT, CBN_SELCHANGE, [this] { NotifyModified(PAGE_CHANGED); });
    HandleControl(IDC_TEXT, EN_CHANGE, [this] { NotifyModified(PAGE_CHANGED); });
    HandleControl(IDC_HEIGHT, EN_CHANGE, [this] { NotifyModified(PAGE_CHANGED); });
    HandleClick(IDC_HATCH, [this] { OnTextHatch(); });
    HandleClick(IDC_BARCODE, [this] { OnBarCode(); });
    HandleClick(IDC_PATHFONT, [this] { OnPathFont(); });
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
    SetDlgItemText(IDC_CHARPARAM, gf_Str("CHARPARAM", "Character"));
    SetDlgItemText(IDC_BARCODE, gf_Str("BARCODE", "Barcode"));
    SetDlgItemText(IDC_PATHFONT, gf_Str("PATHFONT", "Path"));
    SetDlgItemText(IDC_EXPORT, gf_Str("EXPORT", "Export"));
    SetDlgItemText(IDC_HATCH, gf_Str("HATCH", "Hatch"));
    // The list changed: the font list is refilled on the next use.
    m_nLastFontType = -1;
}

bool CDlgPropText::OnInitDialog()
{
    CPropPage::OnInitDialog();
    SetTexts();
    // Their dialogs come with the character and export work.
    for (int id : {IDC_VALID, IDC_CHARPARAM, IDC_EXPORT})
        EnableDlgItem(id, false);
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
    for (int i = 0; i < FONTTYPE_COUNT; ++i)
        if (attrib & FONT_TYPE_BITS[i])
            return i;
    return -1;
}

void CDlgPropText::FillFontList()
{
    const int type = GetCurSel(IDC_FONTTYPE);
    // Barcode fonts have no outlines to preview.
    m_pFontList->SetPreviewWnd(type == FONTTYPE_BCF ? nullptr : m_pPreview.get());
    if (type == m_nLastFontType)
        return;
    ResetContent(IDC_FONT);
    CFontMgr* fm = gf_GetFontMgr();
    if (fm && type >= 0 && type < FONTTYPE_COUNT) {
        for (int id = 0; id < fm->GetFontNumber(); ++id)
            if (fm->GetFontAttrib(id) & FONT_TYPE_BITS[type])
                AddString(IDC_FONT, fm->GetFontName(id));
    }
    SetCurSel(IDC_FONT, 0);
    m_nLastFontType = type;
}

void CDlgPropText::ShowControlsForType(int fontType)
{
    const bool barcode = fontType == FONTTYPE_BCF;
    ShowDlgItem(IDC_VALID, barcode);
    ShowDlgItem(IDC_BARCODE, barcode);
    for (int id : {IDC_HEIGHT_CAPTION, IDC_HEIGHT, IDC_CHARPARAM})
        ShowDlgItem(id, !barcode);
    ShowDlgItem(IDC_PATHFONT, !barcode && m_bCircleOrPath);
}

void CDlgPropText::OnFontTypeChange()
{
    FillFontList();
    ShowControlsForType(GetCurSel(IDC_FONTTYPE));
    NotifyModified(PAGE_CHANGED);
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
    if (!fm)
        return;
    const auto* text = static_cast<const CEntSuperText*>(ent);
    const int type = ent->GetType();
    m_bCircleOrPath = type == ENT_CIRCLETEXT || type == ENT_PATHTEXT;
    const int fontType = FontTypeOfAttrib(fm->GetFontAttrib(text->m_font.m_nFontID));
    if (fontType >= 0)
        SetCurSel(IDC_FONTTYPE, fontType);
    ShowControlsForType(GetCurSel(IDC_FONTTYPE));
    FillFontList();
    const int item = FindStringExact(IDC_FONT, fm->GetFontName(text->m_font.m_nFontID));
    if (item >= 0)
        SetCurSel(IDC_FONT, item);

    m_strText = text->m_strText;   // the edit holds LF breaks as the text does
    m_nAlign = text->m_nAlign;
    tagFontSet set;
    set.m_nFontID = text->m_font.m_nFontID;
    set.m_dWidth = text->m_font.m_dWidth;
    set.m_dHeight = text->m_font.m_dHeight;
    set.m_dCharSpace = text->m_font.m_dCharSpace;
    set.m_dCharAngle = text->m_font.m_dCharAngle;
    set.m_dSpaceWidth = text->m_font.m_dSpaceWidth;
    gf_CalcTextTrueSize(text->GetPlacement(), set);
    m_dHeight = set.m_dHeight;
    m_dRatio = m_dHeight > 0.0 ? set.m_dWidth / m_dHeight : 0.5;
    m_dCharAngle = set.m_dCharAngle;
    m_dCharSpace = set.m_dCharSpace;
    m_dLineSpace = text->m_dLineSpace;
    m_bCircleText = 0;
    if (m_bCircleOrPath) {
        m_nTransMode = text->m_nPathTransMode;
        m_nBaseMode = text->m_nPathBase;
        m_bFlip = text->m_bPathFlip;
        m_dBaseLen = text->m_dPathBaseLen;
        m_dOffsetLen = text->m_dPathOffsetLen;
    }
    if (type == ENT_CIRCLETEXT) {
        const auto* circle = static_cast<const CEntText*>(text);
        m_bCircleText = 1;
        m_dCircleDiameter = circle->m_dCircleDiameter;
        m_dBaseAngle = circle->m_dBaseAngle;
        m_dAngleLimit = circle->m_dAngleRange;
        m_bAngleLimit = circle->m_bAngleLimit;
    }
    const bool plain = type != ENT_SUPERTEXT;
    if (plain) {
        const auto* t = static_cast<const CEntText*>(text);
        SetCheck(IDC_ENVARTEXT, t->m_bVarText ? BST_CHECKED : BST_UNCHECKED);
        SetCurSel(IDC_VARKIND, t->m_nVarKind >= VARTEXT_KEYBOARD && t->m_nVarKind < VARTEXT_DYNFILE
                                   ? t->m_nVarKind : VARTEXT_DYNFILE);
        for (CDlgTextVarPage* p : m_varPages)
            p->LoadFrom(*t);
    } else {
        SetCheck(IDC_ENVARTEXT, BST_UNCHECKED);
    }
    ShowVarControls(plain);
    ShowVarTextPage();
    SetDlgItemText(IDC_HEIGHT, gf_GetFloatStr(m_dHeight, 3) + gf_GetUnitStr());
    SetDlgItemText(IDC_TEXT, m_strText);
    if (auto* edit = GetDlgItem<QPlainTextEdit>(IDC_TEXT))
        edit->selectAll();
}

bool CDlgPropText::ReadControls()
{
    m_dHeight = std::max(ATOF(GetDlgItemText(IDC_HEIGHT)), MIN_HEIGHT);
    if (!std::isfinite(m_dHeight))
        m_dHeight = MIN_HEIGHT;
    m_strText = FromPageText(GetDlgItemText(IDC_TEXT));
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

bool CDlgPropText::WriteTextToClone(CEntSuperText* clone)
{
    if (clone->GetType() != ENT_SUPERTEXT && !WriteVarText(static_cast<CEntText*>(clone)))
        return false;
    CFontMgr* fm = gf_GetFontMgr();
    clone->m_strText = m_strText;
    if (clone->GetType() == ENT_CIRCLETEXT || clone->GetType() == ENT_PATHTEXT) {
        clone->m_nPathTransMode = m_nTransMode;
        clone->m_nPathBase = m_nBaseMode;
        clone->m_bPathFlip = m_bFlip;
        clone->m_dPathBaseLen = m_dBaseLen;
        clone->m_dPathOffsetLen = m_dOffsetLen;
    }
    if (clone->GetType() == ENT_CIRCLETEXT) {
        auto* circle = static_cast<CEntText*>(clone);
        circle->m_dAngleRange = m_dAngleLimit;
        circle->m_bAngleLimit = m_bAngleLimit;
        // A change below 0.001 keeps the circle as it was.
        if (std::abs(circle->m_dCircleDiameter - m_dCircleDiameter) > 0.001)
            circle->m_dCircleDiameter = m_dCircleDiameter;
        circle->m_dBaseAngle = m_dBaseAngle;
    }
    const int fontId = fm->GetFontID(GetItemText(IDC_FONT, GetCurSel(IDC_FONT)));
    if (fontId >= 0)
        clone->m_font.m_nFontID = fontId;
    clone->m_nAlign = m_nAlign;

    tagFontSet set;
    set.m_nFontID = clone->m_font.m_nFontID;
    set.m_dHeight = m_dHeight;
    set.m_dWidth = m_dRatio * m_dHeight;
    set.m_dCharSpace = m_dCharSpace;
    set.m_dCharAngle = m_dCharAngle;
    set.m_dSpaceWidth = clone->m_font.m_dSpaceWidth;
    m_lastSet = set;
    gf_CalcTextFontSize(clone->GetPlacement(), set);
    clone->m_font.m_dHeight = set.m_dHeight;
    clone->m_font.m_dWidth = set.m_dWidth;
    clone->m_font.m_dCharSpace = set.m_dCharSpace;
    // The angle is not a length: it stays as the page has it.
    clone->m_font.m_dCharAngle = m_dCharAngle;
    clone->m_dLineSpace = m_dLineSpace;
    if (!m_strPendingBarCode.isNull())
        clone->m_strBarCodeFont = m_strPendingBarCode;
    clone->RebuildAllStrCurve();
    clone->RebuildAllStrCurve(0, 1);
    clone->UpdateBox(UPDATEBOX_SELF);
    return true;
}

void CDlgPropText::StoreTextDefaults()
{
    CTolvexCfg* cfg = gf_GetCfg();
    if (!cfg)
        return;
    cfg->m_textParam.m_nFontId = m_lastSet.m_nFontID;
    cfg->m_textParam.m_dWidth = m_lastSet.m_dWidth;
    cfg->m_textParam.m_dHeight = m_lastSet.m_dHeight;
    cfg->m_textParam.m_dCharSpace = m_lastSet.m_dCharSpace;
    cfg->m_textParam.m_dCharAngle = m_lastSet.m_dCharAngle;
    cfg->m_textParam.m_dSpaceWidth = m_lastSet.m_dSpaceWidth;
    cfg->m_textParam.m_nAlign = m_nAlign;
    if (SaveTolvexCfg(gf_GetWorkPath() + gf_GetCfgFileName(), cfg)) {
        m_bSaveFailReported = false;
        return;
    }
    // Every apply saves: a folder that stays unwritable is told once, not on each apply.
    if (!m_bSaveFailReported) {
        m_bSaveFailReported = true;
        MessageBox(gf_Str("SAVECFGFAILED", "Failed to save the configuration file!"), QString(),
                   MB_OK | MB_ICONEXCLAMATION);
    }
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
    if (clone->GetType() != ENT_SUPERTEXT) {
        auto* t = static_cast<CEntText*>(clone.get());
        t->m_nLineNo = std::max(t->m_nLineNo, 0);
    }
    if (!ent->UD_Replace(clone.get()))
        return ent;
    StoreTextDefaults();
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
        if (!WriteTextToClone(clone.get()))
            clone.reset();
    }
    if (clone) {
        Box2d old = dm->GetPickArrayBox();
        CEntity* placed = nullptr;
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
            StoreTextDefaults();
        return;
    }
    if (QWidget* active = gf_GetActiveWnd())
        active->setFocus();
}

void CDlgPropText::ApplyCharParam(const CharParam& p)
{
    m_dCharAngle = p.angleDegrees * 0.0174532925199433;
    m_dCharSpace = p.charSpace;
    m_dLineSpace = p.lineSpace;
    m_dRatio = std::clamp(p.widthPercent * 0.01, MIN_RATIO, MAX_RATIO);
    if (!std::isfinite(m_dRatio))
        m_dRatio = 0.5;
    m_nAlign = p.align == 0 ? 0 : (p.align == 1 ? 1 : 2);
    NotifyModified(PAGE_CHANGED);
    OnModify();
}

void CDlgPropText::OnPathFont()
{
    CDlgPathFont dlg(this, this);
    dlg.m_nTransMode = m_nTransMode;
    dlg.m_nBaseMode = m_nBaseMode;
    dlg.m_bFlip = m_bFlip;
    dlg.m_dBaseLen = m_dBaseLen;
    dlg.m_dOffsetLen = m_dOffsetLen;
    dlg.m_bCircle = m_bCircleText;
    dlg.m_dDiameter = m_dCircleDiameter;
    dlg.m_dBaseAngle = m_dBaseAngle;
    dlg.m_dAngleLimit = m_dAngleLimit;
    dlg.m_bAngleLimit = m_bAngleLimit;
    if (dlg.DoModal() == IDOK)
        ApplyPathFont(dlg);
}

void CDlgPropText::ApplyPathFont(const CDlgPathFont& dlg)
{
    m_nTransMode = dlg.m_nTransMode;
    m_nBaseMode = std::clamp(dlg.m_nBaseMode, int(PATHBASE_BASE), int(PATHBASE_FREE));
    m_bFlip = dlg.m_bFlip;
    m_dBaseLen = std::isfinite(dlg.m_dBaseLen) ? dlg.m_dBaseLen : 0.0;
    m_dOffsetLen = std::isfinite(dlg.m_dOffsetLen) ? dlg.m_dOffsetLen : 0.0;
    m_dCircleDiameter = std::isfinite(dlg.m_dDiameter) ? std::max(dlg.m_dDiameter, MIN_DIAMETER) : MIN_DIAMETER;
    m_dBaseAngle = dlg.m_dBaseAngle;
    m_dAngleLimit = dlg.m_dAngleLimit;
    m_bAngleLimit = dlg.m_bAngleLimit;
    NotifyModified(PAGE_CHANGED);
    OnModify();
}

void CDlgPropText::OnTextHatch()
{
    CFennix* dm = gf_GetFennix();
    CEntSuperText* text = PickedText();
    if (!dm || !text)
        return;
    CEntHatchGroup* old = text->GetHatch();
    CDlgHatch dlg(nullptr);
    if (old) {
        dlg.m_nMarkContour = old->m_nMarkContour;
        for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
            dlg.m_hatchParam[k] = old->m_hatchParam[k];
        dlg.m_bShowDelete = 1;
        dlg.m_bUseCfgDefaults = 0;
    }
    const int result = dlg.DoModal();
    if (result != IDOK && result != CDlgHatch::DELETE_HATCH)
        return;
    Box2d redraw = dm->GetArrayBox();
    CEntity* placed = text;
    {
        const bool remove = result == CDlgHatch::DELETE_HATCH;
        CApplyStep step(dm, remove ? gf_Str("DELHATCH", "Delete Hatch") : gf_Str("HATCH", "Hatch"));
        text->Pick(0);
        std::unique_ptr<CEntSuperText> copy(static_cast<CEntSuperText*>(text->GetTreeCopy()));
        if (remove) {
            copy->DropHatch();
            copy->RebuildAllStrCurve(0, 1);
        } else {
            auto hatch = std::make_unique<CEntHatchGroup>();
            if (old) {
                hatch->AssignFrom(old);
            } else {
                hatch->SetPen(text->GetPen());
            }
            // The second setting of a hatch that exists stays as it was.
            hatch->m_nMarkContour = dlg.m_nMarkContour;
            if (!old)
                hatch->m_nToggleFlag = dlg.m_nToggleFlag;
            for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
                hatch->m_hatchParam[k] = dlg.m_hatchParam[k];
            copy->AttachHatch(std::move(hatch));
        }
        copy->UpdateBox(UPDATEBOX_SELF);
        if (text->UD_Replace(copy.get()))
            placed = copy.release();
        dm->PickEntity(placed, 1);
    }
    redraw += dm->GetArrayBox();
    redraw += placed->GetArrayBox();
    ShowAfterApply(redraw);
}

void CDlgPropText::MoveDatumToOrigin()
{
    CFennix* dm = gf_GetFennix();
    CTolvexCfg* cfg = gf_GetCfg();
    if (!dm || dm->GetPickCount() < 1)
        return;
    Box2d old = dm->GetPickArrayBox();
    const Box2d box = dm->GetPickBox();
    const Pt2d c = box.GetCenterPt();
    Pt2d p = c;
    switch (cfg ? cfg->m_nOriginPtNum : 0) {
    case 1: p = Pt2d(box.x1, box.y1); break;
    case 2: p = Pt2d(c.x, box.y1); break;
    case 3: p = Pt2d(box.x2, box.y1); break;
    case 4: p = Pt2d(box.x2, c.y); break;
    case 5: p = Pt2d(box.x2, box.y2); break;
    case 6: p = Pt2d(c.x, box.y2); break;
    case 7: p = Pt2d(box.x1, box.y2); break;
    case 8: p = Pt2d(box.x1, c.y); break;
    default: break;
    }
    CMatrix2d m;
    m.Move(-p.x, -p.y);
    std::vector<CEntity*> picks;
    for (int i = 0; i < dm->GetPickCount(); ++i)
        picks.push_back(dm->GetPickEntity(i));
    {
        CApplyStep step(dm, QStringLiteral("Modify"));
        for (CEntity* e : picks) {
            e->Pick(0);
            std::unique_ptr<CEntity> copy(e->GetTreeCopy());
            copy->Transform(m, TRANS_MOVE);
            copy->UpdateBox(UPDATEBOX_SELF);
            CEntity* placed = e->UD_Replace(copy.get()) ? copy.release() : e;
            dm->PickEntity(placed, 1);
        }
    }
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
    QString str = m_strText, record = text->m_strBarCodeFont;
    if (!EditBarCode(this, GetItemText(IDC_FONT, GetCurSel(IDC_FONT)), str, record))
        return;
    SetDlgItemText(IDC_TEXT, str);
    m_strPendingBarCode = record;
    OnModify();
    m_strPendingBarCode = QString();
}
