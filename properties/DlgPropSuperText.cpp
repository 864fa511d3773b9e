#include "properties/DlgPropSuperText.h"

#include "properties/DlgCharParam.h"
#include "properties/DlgTextSplit.h"

#include "properties/DlgTextElement.h"
#include "properties/PosSizeFields.h"
#include "properties/TextEdit.h"
#include "properties/TextPageTools.h"

#include "core/AppIcons.h"
#include "core/DlgBarCode.h"
#include "core/DlgTextArray.h"
#include "core/FontComboBox.h"
#include "core/TextEditFocus.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoScope.h"
#include "platform/fennix/records/TextHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

struct KindRow
{
    const char* key;
    const char* text;
};
const KindRow KIND_ROWS[CTextPageModel::KIND_COUNT] = {
    {"FONTTYPE_TTF", "TrueType Font"}, {"FONTTYPE_JSF", "Jsf Font"}, {"FONTTYPE_DMF", "DotMatrix Font"},
    {"FONTTYPE_BCF", "BarCode Font"},  {"FONTTYPE_SHX", "SHX Font"},
};

// Element list controls shown with variable text on.
const int ELEMENT_CTRLS[] = {CDlgPropSuperText::IDC_ELEMLIST, CDlgPropSuperText::IDC_ADD,
                             CDlgPropSuperText::IDC_DELETE,   CDlgPropSuperText::IDC_PREV,
                             CDlgPropSuperText::IDC_NEXT,     CDlgPropSuperText::IDC_MODIFY,
                             CDlgPropSuperText::IDC_ARRAY,    CDlgPropSuperText::IDC_ADVANCE};

} // namespace

CDlgPropSuperText::CDlgPropSuperText() : CPropPage(IDD, {ENT_SUPERTEXT}, 0)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(AddStatic(IDC_FONT_CAPTION, QString()), row, 0);
    grid->addWidget(AddCombo(IDC_FONTTYPE), row++, 1, 1, 3);
    m_pFontList = new CFontComboBox(this);
    Bind(IDC_FONT, m_pFontList);
    grid->addWidget(m_pFontList, row++, 0, 1, 4);

    auto* tools = new QHBoxLayout;
    for (int id : {IDC_HATCH, IDC_CHARPARAM, IDC_BARCODE, IDC_PATHFONT, IDC_EXPORT, IDC_OTHER}) {
        QPushButton* b = AddButton(id, id == IDC_OTHER ? QStringLiteral("Other") : QString());
        b->setAutoDefault(false);
        tools->addWidget(b);
    }
    tools->addStretch(1);
    grid->addLayout(tools, row++, 0, 1, 4);

    auto* spacing = new QHBoxLayout;
    spacing->addWidget(AddRadio(IDC_SPACE_AUTO, QString(), true));
    spacing->addWidget(AddRadio(IDC_SPACE_GAP, QString()));
    spacing->addWidget(AddRadio(IDC_SPACE_PITCH, QString()));
    spacing->addWidget(AddStatic(IDC_SPACE_CAPTION, QString()));
    spacing->addWidget(AddEdit(IDC_SPACE), 1);
    grid->addLayout(spacing, row++, 0, 1, 4);

    grid->addWidget(AddStatic(IDC_HEIGHT_CAPTION, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_HEIGHT), row++, 1, 1, 3);
    grid->addWidget(AddStatic(IDC_TEXT_CAPTION, QString()), row, 0);
    grid->addWidget(AddCheck(IDC_VALID, QString()), row++, 1);
    m_pTextEdit = new CTextEdit(this);
    m_pTextEdit->setTabChangesFocus(true);
    Bind(IDC_TEXT, m_pTextEdit);
    grid->addWidget(m_pTextEdit, row++, 0, 1, 4);
    grid->addWidget(AddCheck(IDC_ENVARTEXT, QString()), row++, 0, 1, 4);
    grid->addWidget(AddList(IDC_ELEMLIST), row++, 0, 1, 4);
    auto* buttons = new QGridLayout;
    const int ids[] = {IDC_ADD, IDC_DELETE, IDC_PREV, IDC_NEXT, IDC_MODIFY, IDC_ARRAY, IDC_ADVANCE};
    for (int i = 0; i < int(std::size(ids)); ++i) {
        QPushButton* b = AddButton(ids[i], QString());
        b->setAutoDefault(false);
        buttons->addWidget(b, i / 4, i % 4);
    }
    grid->addLayout(buttons, row++, 0, 1, 4);
    grid->setRowStretch(row, 1);

    HandleControl(IDC_FONTTYPE, CBN_SELCHANGE, [this] { OnFontTypeChange(); });
    HandleControl(IDC_FONT, CBN_SELCHANGE, [this] { OnFontChange(); });
    HandleControl(IDC_TEXT, EN_CHANGE, [this] {
        NotifyModified(PAGE_CHANGED);
        CheckBarcode();
    });
    HandleControl(IDC_HEIGHT, EN_CHANGE, [this] { NotifyModified(PAGE_CHANGED); });
    HandleControl(IDC_SPACE, EN_CHANGE, [this] { OnSpaceChange(); });
    for (int id : {IDC_SPACE_AUTO, IDC_SPACE_GAP, IDC_SPACE_PITCH})
        HandleClick(id, [this] { OnSpaceChange(); });
    HandleClick(IDC_ENVARTEXT, [this] { OnEnableVarText(); });
    HandleClick(IDC_ADD, [this] { OnAddElement(); });
    HandleClick(IDC_DELETE, [this] { OnDelElement(); });
    HandleClick(IDC_PREV, [this] { OnPrevElement(); });
    HandleClick(IDC_NEXT, [this] { OnNextElement(); });
    HandleClick(IDC_MODIFY, [this] { OnModifyElement(); });
    HandleControl(IDC_ELEMLIST, LBN_DBLCLK, [this] { OnModifyElement(); });
    HandleClick(IDC_ARRAY, [this] { OnArray(); });
    HandleClick(IDC_ADVANCE, [this] { OnAdvance(); });
    HandleClick(IDC_CHARPARAM, [this] { OnCharParam(); });
    HandleClick(IDC_PATHFONT, [this] { OnPathFont(); });
    HandleClick(IDC_BARCODE, [this] { OnBarcode(); });
    HandleClick(IDC_EXPORT, [this] { OnExportText(); });
    HandleClick(IDC_HATCH, [this] { OnTextHatch(); });
    connect(m_pFontList, &CFontComboBox::previewWanted, this, [this] { SetPreviewSample(); });
    connect(m_pTextEdit, &CTextEdit::textEditApply, this, [this] { OnModify(); });
}

CDlgPropSuperText::~CDlgPropSuperText()
{
    gf_SetTextEditFocus(nullptr);
    m_pFontList->SetPreviewWnd(nullptr);
}

bool CDlgPropSuperText::OnInitDialog()
{
    CPropPage::OnInitDialog();
    m_pTextEdit->SetNotifyWnd(this);
    gf_SetTextEditFocus([this] { FocusTextEdit(); });
    SetTexts();
    const std::pair<int, int> icons[] = {
        {IDC_CHARPARAM, ICON_CHARPARAM}, {IDC_PATHFONT, ICON_PATH},        {IDC_BARCODE, ICON_BARCODE},
        {IDC_HATCH, ICON_HATCH},         {IDC_EXPORT, ICON_EXPORT},        {IDC_SPACE_AUTO, ICON_SPACE_AUTO},
        {IDC_SPACE_GAP, ICON_SPACE_GAP}, {IDC_SPACE_PITCH, ICON_SPACE_PITCH},
    };
    for (const auto& [id, icon] : icons)
        gf_SetButtonIcon(GetDlgItem<QAbstractButton>(id), icon);
    for (int id : {IDC_BARCODE, IDC_PATHFONT, IDC_OTHER})
        ShowDlgItem(id, false);
    EnableDlgItem(IDC_VALID, false);
    SetRadioIndex(IDC_SPACE_AUTO, 0);
    ShowElementControls(false);
    m_nLastFontType = -1;
    m_pPreview = std::make_unique<CTextPreviewWnd>();
    m_pFontList->SetPreviewBeside(1);
    FillFontList();
    return true;
}

void CDlgPropSuperText::SetTexts()
{
    CFontMgr* fm = gf_GetFontMgr();
    if (!fm)
        return;
    ResetContent(IDC_FONTTYPE);
    for (int k = 0; k < CTextPageModel::KIND_COUNT; ++k)
        AddString(IDC_FONTTYPE, QStringLiteral("%1-%2")
                                    .arg(gf_Str(KIND_ROWS[k].key, KIND_ROWS[k].text))
                                    .arg(fm->GetFontCount(CTextPageModel::KIND_BITS[k])));
    SetCurSel(IDC_FONTTYPE, 0);
    const std::pair<int, std::pair<const char*, const char*>> captions[] = {
        {IDC_FONT_CAPTION, {"FONT", "Font"}},      {IDC_HEIGHT_CAPTION, {"HEIGHT", "Height"}},
        {IDC_TEXT_CAPTION, {"TEXT", "Text"}},      {IDC_VALID, {"VALID", "Valid"}},
        {IDC_ENVARTEXT, {"ENVARTEXT", "Enable variable Text"}},
        {IDC_ADD, {"ADD", "Add"}},                 {IDC_DELETE, {"DELETE", "Delete"}},
        {IDC_PREV, {"PREV", "Prev"}},              {IDC_NEXT, {"NEXT", "Next"}},
        {IDC_MODIFY, {"MODIFY", "Modify"}},        {IDC_ARRAY, {"ARRAY", "Array"}},
        {IDC_ADVANCE, {"ADVANCE", "Advance"}},     {IDC_SPACE_CAPTION, {"TEXTSPACE", "Space"}},
    };
    for (const auto& [id, t] : captions)
        SetDlgItemText(id, gf_Str(t.first, t.second));
}

int CDlgPropSuperText::FontKind() const
{
    return GetCurSel(IDC_FONTTYPE);
}

void CDlgPropSuperText::FillFontList()
{
    const int kind = FontKind();
    // Barcode fonts have no outlines to preview.
    m_pFontList->SetPreviewWnd(kind == CTextPageModel::KIND_BCF ? nullptr : m_pPreview.get());
    if (kind == m_nLastFontType)
        return;
    CFontMgr* fm = gf_GetFontMgr();
    if (!fm)
        return;
    ResetContent(IDC_FONT);
    for (const QString& name : CTextPageModel::FontNames(fm, kind))
        AddString(IDC_FONT, name);
    m_nLastFontType = kind;
    SetCurSel(IDC_FONT, 0);
}

void CDlgPropSuperText::ShowForKind(int kind, bool withHeightCaption)
{
    const bool barcode = kind == CTextPageModel::KIND_BCF;
    ShowDlgItem(IDC_VALID, barcode);
    EnableDlgItem(IDC_VALID, false);
    ShowDlgItem(IDC_PATHFONT, false);
    for (int id : {IDC_HEIGHT_CAPTION, IDC_HEIGHT, IDC_CHARPARAM})
        ShowDlgItem(id, !barcode);
    if (withHeightCaption)
        ShowDlgItem(IDC_TEXT_CAPTION, !barcode);
    if (barcode) {
        gf_SetButtonIcon(GetDlgItem<QAbstractButton>(IDC_BARCODE), ICON_BARCODE);
        ShowDlgItem(IDC_BARCODE, true);
    } else if (m_model.m_bPath) {
        gf_SetButtonIcon(GetDlgItem<QAbstractButton>(IDC_BARCODE), ICON_PATH);
        ShowDlgItem(IDC_BARCODE, true);
    } else {
        ShowDlgItem(IDC_BARCODE, false);
    }
}

void CDlgPropSuperText::OnFontTypeChange()
{
    FillFontList();
    m_bFontPicked = true;
    ShowForKind(FontKind(), false);
    NotifyModified(PAGE_CHANGED);
    CheckBarcode();
}

void CDlgPropSuperText::OnFontChange()
{
    m_bFontPicked = true;
    NotifyModified(PAGE_CHANGED);
    CheckBarcode();
}

void CDlgPropSuperText::ShowElementControls(bool show)
{
    for (int id : ELEMENT_CTRLS)
        ShowDlgItem(id, show);
}

void CDlgPropSuperText::OnEnableVarText()
{
    const bool on = GetCheck(IDC_ENVARTEXT) != 0;
    m_model.m_bVarText = on ? 1 : 0;
    EnableDlgItem(IDC_TEXT, !on && gf_HasRight(QUser::WORD_EDITENTITY));
    ShowElementControls(on);
    NotifyModified(PAGE_CHANGED);
}

void CDlgPropSuperText::OnSpaceChange()
{
    EnableDlgItem(IDC_SPACE, !GetCheck(IDC_SPACE_AUTO));
    NotifyModified(PAGE_CHANGED);
}

int CDlgPropSuperText::SpaceModeOfRadios() const
{
    if (GetCheck(IDC_SPACE_AUTO))
        return 0;
    return GetCheck(IDC_SPACE_GAP) ? 1 : 2;
}

void CDlgPropSuperText::LoadFromEntity(CEntity* ent)
{
    CFontMgr* fm = gf_GetFontMgr();
    if (!fm || !ent || ent->GetType() != ENT_SUPERTEXT)
        return;
    const auto* t = static_cast<const CEntSuperText*>(ent);
    const int fontId = t->m_font.m_nFontID;
    const int attrib = fm->GetFontAttrib(fontId);
    const int kind = CTextPageModel::KindOfAttrib(attrib);
    if (kind >= 0)
        SetCurSel(IDC_FONTTYPE, kind);
    m_model.Load(*t, fm);
    ShowForKind(FontKind(), true);
    FillFontList();
    // The font's place among the fonts of the kind; the first font when it is not there.
    const int row = CTextPageModel::FontRow(fm, FontKind(), fontId);
    SetCurSel(IDC_FONT, row >= 0 ? row : 0);
    m_bFontPicked = false;

    // The edit holds LF line breaks, as the text does.
    SetDlgItemText(IDC_TEXT, m_model.m_strText);
    SetDlgItemExact(IDC_HEIGHT, gf_GetFloatStr(m_model.m_dHeight, 3) + gf_GetUnitStr(), m_model.m_dHeight);

    ResetContent(IDC_ELEMLIST);
    for (const QString& row : m_elements.Rows(*t))
        AddString(IDC_ELEMLIST, row);
    SetCurSel(IDC_ELEMLIST, -1);
    SetCheck(IDC_ENVARTEXT, m_model.m_bVarText ? 1 : 0);
    const bool canEdit = gf_HasRight(QUser::WORD_EDITENTITY);
    EnableDlgItem(IDC_TEXT, !m_model.m_bVarText && canEdit);
    ShowElementControls(m_model.m_bVarText != 0);

    SetRadioIndex(IDC_SPACE_AUTO, m_model.m_nSpaceMode == 0 ? 0 : (m_model.m_nSpaceMode == 1 ? 1 : 2));
    EnableDlgItem(IDC_SPACE, m_model.m_nSpaceMode != 0);
    SetDlgItemDouble(IDC_SPACE, m_model.m_dSpaceValue, 3);
    CheckBarcode();
    m_pTextEdit->selectAll();
    m_pTextEdit->ensureCursorVisible();
}

void CDlgPropSuperText::ShowNothing()
{
    ClearEdits(this);
    ResetContent(IDC_ELEMLIST);
    SetCurSel(IDC_FONT, -1);
}

void CDlgPropSuperText::OnSetTextString(const QString* text)
{
    SetDlgItemText(IDC_TEXT, text && !text->isEmpty() ? *text : QString());
    NotifyModified(PAGE_CHANGED);
    CheckBarcode();
}

QString CDlgPropSuperText::GetPageText() const
{
    QString s = GetDlgItemText(IDC_TEXT);
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    s.remove(QLatin1Char('\r'));
    return s;
}

void CDlgPropSuperText::SetPreviewSample()
{
    if (!m_pPreview)
        return;
    m_pPreview->m_strSample = GetPageText().section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0);
    m_pPreview->update();
}

void CDlgPropSuperText::CheckBarcode()
{
    CFontMgr* fm = gf_GetFontMgr();
    const int sel = GetCurSel(IDC_FONT);
    if (!fm || FontKind() != CTextPageModel::KIND_BCF || sel < 0)
        return;
    const int valid = m_model.CheckBarcode(fm, GetItemText(IDC_FONT, sel), GetPageText());
    if (valid < 0)
        return;
    if (!valid)
        NotifyModified(PAGE_CLEAN);
    SetCheck(IDC_VALID, valid);
}

bool CDlgPropSuperText::ReadControls()
{
    double h = GetDlgItemNumber(IDC_HEIGHT);
    if (!std::isfinite(h) || h < CTextPageModel::MIN_HEIGHT)
        h = CTextPageModel::MIN_HEIGHT;
    m_model.m_dHeight = h;
    m_model.m_strText = GetPageText();
    m_model.m_bVarText = GetCheck(IDC_ENVARTEXT) ? 1 : 0;
    const int sel = GetCurSel(IDC_FONT);
    return sel >= 0 && !GetItemText(IDC_FONT, sel).isEmpty();
}

tagFontSet CDlgPropSuperText::WriteTextToClone(CEntSuperText& clone, int fontId) const
{
    double typed = GetDlgItemNumber(IDC_SPACE);
    if (!std::isfinite(typed))
        typed = 0.0;
    return m_model.WriteText(clone, fontId, typed, SpaceModeOfRadios());
}

void CDlgPropSuperText::StoreDefaults(const tagFontSet& set, const CEntSuperText& clone, bool withStyle)
{
    if (m_model.StoreAfterWrite(set, clone, withStyle))
        MessageBox(gf_Str("SAVECFGFAILED", "Failed to save the configuration file!"), QString(),
                   MB_OK | MB_ICONEXCLAMATION);
}

CEntSuperText* CDlgPropSuperText::PickedText() const
{
    return CSuperTextElements::Picked();
}

void CDlgPropSuperText::OnModify()
{
    CFennix* dm = gf_GetFennix();
    CFontMgr* fm = gf_GetFontMgr();
    if (!dm || dm->GetPickCount() != 1 || !fm)
        return;
    const bool haveFont = ReadControls();
    CEntSuperText* text = PickedText();
    if (!text || !haveFont)
        return;
    const int fontId = m_bFontPicked ? fm->GetFontID(GetItemText(IDC_FONT, GetCurSel(IDC_FONT)))
                                     : text->m_font.m_nFontID;
    Box2d old = dm->GetPickArrayBox();
    CEntSuperText* placed = text;
    tagFontSet set;
    {
        // Named literally: the undo list shows the same word whatever the language.
        CApplyStep step(dm, QStringLiteral("Modify"));
        text->Pick(0);
        std::unique_ptr<CEntSuperText> clone(static_cast<CEntSuperText*>(text->GetTreeCopy()));
        set = WriteTextToClone(*clone, fontId >= 0 ? fontId : text->m_font.m_nFontID);
        m_model.WriteExportAndPath(*clone);
        clone->UpdateTextPath();
        clone->RebuildAllStrCurve(0, 0);
        clone->UpdateBox(UPDATEBOX_SELF);
        if (text->UD_Replace(clone.get()))
            placed = clone.release();
        placed->Pick(0);
        dm->PickEntity(placed, 1);
    }
    old += placed->GetArrayBox();
    ShowAfterApply(old);
    if (placed != text)
        StoreDefaults(set, *placed, true);
}

CEntity* CDlgPropSuperText::ApplyToEntity(CEntity* ent)
{
    CFontMgr* fm = gf_GetFontMgr();
    if (!ent || ent->GetType() != ENT_SUPERTEXT || !fm)
        return ent;
    if (!ReadControls())
        return ent;
    auto* text = static_cast<CEntSuperText*>(ent);
    std::unique_ptr<CEntSuperText> clone(static_cast<CEntSuperText*>(ent->GetTreeCopy()));
    if (!clone)
        return ent;
    const int fontId = m_bFontPicked
        ? CTextPageModel::FontIdByCount(fm, FontKind(), GetCurSel(IDC_FONT))
        : text->m_font.m_nFontID;
    const tagFontSet set = WriteTextToClone(*clone, fontId);
    clone->UpdateTextPath();
    clone->RebuildAllStrCurve(0, 0);
    clone->UpdateBox(UPDATEBOX_SELF);
    if (!ent->UD_Replace(clone.get()))
        return ent;
    CEntSuperText* placed = clone.release();
    StoreDefaults(set, *placed, false);
    return placed;
}

void CDlgPropSuperText::TransformPick(const CMatrix2d& m)
{
    CTextPageModel::TransformPick(gf_GetFennix(), m);
}

void CDlgPropSuperText::MoveDatumToOrigin()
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

void CDlgPropSuperText::FocusTextEdit()
{
    if (isVisible() && m_pTextEdit->isEnabled()) {
        m_pTextEdit->setFocus();
        m_pTextEdit->selectAll();
    }
}

bool CDlgPropSuperText::IsPolishSystem() const
{
    return QLocale::system().language() == QLocale::Polish;
}

bool CDlgPropSuperText::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (w && (w == this || isAncestorOf(w))) {
            const bool alt = key->modifiers() & Qt::AltModifier;
            const bool inText = w == m_pTextEdit || m_pTextEdit->isAncestorOf(w);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !alt && !inText) {
                OnModify();
                return true;
            }
            if (key->key() == Qt::Key_A && alt && GetNotifyWnd() && !IsPolishSystem()) {
                NotifyModified(PAGE_APPLY);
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

// ---------------------------------------------------------------- element list

int CDlgPropSuperText::ElementOfRow(int row) const
{
    return m_elements.ElementOfRow(row);
}

CSuperTextElements::Frame CDlgPropSuperText::ElementFrame() const
{
    return {m_model.m_bVarText, SpaceModeOfRadios()};
}

void CDlgPropSuperText::OnAddElement()
{
    m_model.m_bVarText = GetCheck(IDC_ENVARTEXT) ? 1 : 0;
    if (!PickedText())
        return;
    CDlgTextElement dlg;
    if (dlg.DoModal() == IDOK)
        m_elements.Add(dlg.MakeElement(), ElementFrame());
}

void CDlgPropSuperText::OnDelElement()
{
    m_elements.Delete(GetCurSel(IDC_ELEMLIST), ElementFrame());
}

void CDlgPropSuperText::OnPrevElement()
{
    m_elements.MoveUp(GetCurSel(IDC_ELEMLIST), ElementFrame());
}

void CDlgPropSuperText::OnNextElement()
{
    m_elements.MoveDown(GetCurSel(IDC_ELEMLIST), ElementFrame());
}

void CDlgPropSuperText::OnModifyElement()
{
    const int row = GetCurSel(IDC_ELEMLIST);
    const int index = ElementOfRow(row);
    CEntSuperText* text = PickedText();
    if (index < 0 || !text || index >= int(text->m_elements.size()) || !text->m_elements[size_t(index)])
        return;
    CDlgTextElement dlg;
    dlg.SetFromElement(*text->m_elements[size_t(index)]);
    if (dlg.DoModal() == IDOK)
        m_elements.Replace(row, dlg.MakeElement(), ElementFrame());
}

void CDlgPropSuperText::OnArray()
{
    m_model.m_bVarText = GetCheck(IDC_ENVARTEXT) ? 1 : 0;
    CEntSuperText* text = PickedText();
    if (!text)
        return;
    CSuperTextElements::Array a = CSuperTextElements::ArrayOf(*text);
    CDlgTextArray dlg(this);
    dlg.m_nCountX = a.countX;
    dlg.m_nCountY = a.countY;
    dlg.m_dDistX = a.distX;
    dlg.m_dDistY = a.distY;
    dlg.m_bColumnFirst = a.first;
    dlg.m_bZigzag = a.second;
    if (dlg.DoModal() != IDOK)
        return;
    a = {dlg.m_nCountX, dlg.m_nCountY, dlg.m_dDistX, dlg.m_dDistY, dlg.m_bColumnFirst, dlg.m_bZigzag};
    m_elements.SetArray(a, ElementFrame());
}

// ---------------------------------------------------------------- tools

void CDlgPropSuperText::OnCharParam()
{
    if (!PickedText())
        return;
    // Apply hands the values over at once while the dialog stays open.
    CDlgCharParam dlg(this, [this](const CDlgCharParam& d) {
        CTextPageModel::CharParam p = d.GetForPage();
        ApplyCharParam(p);
    });
    dlg.SetFromPage(m_model.GiveCharParam(FontKind()));
    if (dlg.DoModal() != IDOK)
        return;
    CTextPageModel::CharParam p = dlg.GetForPage();
    ApplyCharParam(p);
}

void CDlgPropSuperText::ApplyCharParam(CTextPageModel::CharParam& p)
{
    m_model.TakeCharParam(p);
    NotifyModified(PAGE_CHANGED);
    OnModify();
}

void CDlgPropSuperText::OnPathFont()
{
    if (PickedText())
        gf_RunTextPathTool(this, this, m_model);
}

void CDlgPropSuperText::ApplyPathFont(const CDlgPathFont& dlg)
{
    ApplyPathFont(gf_PathParamFromDialog(m_model.GivePathParam(), dlg));
}

void CDlgPropSuperText::ApplyPathFont(const CTextPageModel::PathParam& p)
{
    m_model.TakePathParam(p);
    NotifyModified(PAGE_CHANGED);
    OnModify();
}

void CDlgPropSuperText::OnExportText()
{
    if (PickedText() && gf_RunTextExportTool(m_model))
        OnModify();
}

void CDlgPropSuperText::OnAdvance()
{
    CEntSuperText* text = PickedText();
    if (!text)
        return;
    // The split dialog edits a copy; OK replaces the text with variable text on, and the pick
    // change that brings shows it here. Cancel leaves the page as the operator left it.
    CDlgTextSplit::EditInDocument(text, this);
}

void CDlgPropSuperText::OnBarcode()
{
    CEntSuperText* text = PickedText();
    CFontMgr* fm = gf_GetFontMgr();
    if (!text || !fm)
        return;
    if (FontKind() != CTextPageModel::KIND_BCF) {
        if (m_model.m_bPath)
            OnPathFont();
        return;
    }
    const int sel = GetCurSel(IDC_FONT);
    if (sel < 0)
        return;
    m_model.m_barCode.SetFontName(fm->GetFontName(fm->GetFontID(GetItemText(IDC_FONT, sel))));
    CDlgBarCode dlg(this);
    dlg.m_strText = GetPageText();
    dlg.m_barCode = m_model.m_barCode;
    CTextPageModel::ScaleBarcode(dlg.m_barCode, text->GetPlacement(), true);
    if (dlg.DoModal() != IDOK)
        return;
    m_model.m_barCode = dlg.m_barCode;
    CTextPageModel::ScaleBarcode(m_model.m_barCode, text->GetPlacement(), false);
    SetDlgItemText(IDC_TEXT, dlg.m_strText);
    NotifyModified(PAGE_CHANGED);
    CheckBarcode();
    OnModify();
}

void CDlgPropSuperText::OnTextHatch()
{
    CFennix* dm = gf_GetFennix();
    CEntSuperText* text = PickedText();
    if (!dm || !text)
        return;
    gf_RunTextHatchTool(m_model, dm, text);
}
