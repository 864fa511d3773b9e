#pragma once

// The page of the property panel for texts with elements (template 15009): font kind and font,
// height, spacing, the text (CTextEdit) and, with variable text on, the element list with its
// buttons; icon buttons open the tools (hatch, barcode, character format, path and export). The page's values live in a CTextPageModel.
//
// Writing: Modify (Enter outside the text edit, F5, a double click's OK, the tools) is the page's
// own undo step "Modify" and writes the export and path settings too; ApplyToEntity is the
// panel's Apply inside the panel's step. Both store the new texts' defaults in the configuration
// and "default.ini" [TEXT] SPACEMODE/SPACEDIST; a failed save is reported once until a save
// succeeds again.
//
// Font: the text keeps its font unless the operator picks a kind or a font on the page (a font
// missing from the list shows the kind's first font without taking it). Modify finds the picked
// font by its name, Apply by its place among the fonts of the kind.
//
// Elements: one list row per element of a known kind (1..9), a row-to-element map behind it;
// Add, Delete, Prev, Next, Modify and Array each replace the text by an edited copy as one undo
// step named by "TEXT". Keys: Enter outside the text edit is Modify, Alt+A applies through the
// panel (not on a Polish system, where AltGr+A types a letter), F5 is Modify and then moves the
// pick's chosen point to the origin.

#include "properties/PropPage.h"
#include "properties/DlgTextPath.h"
#include "properties/SuperTextElements.h"
#include "properties/TextPageModel.h"

#include <memory>
#include <vector>

class CEntSuperText;
class CFontComboBox;
class CTextEdit;
class CTextPreviewWnd;

class CDlgPropSuperText : public CPropPage, public CPathFontOpener
{
    Q_OBJECT

public:
    static constexpr int IDD = 15009;
    enum CtrlId {
        IDC_FONT_CAPTION = 1355,
        IDC_FONTTYPE = 1191,
        IDC_FONT = 1192,
        IDC_HATCH = 3066,
        IDC_CHARPARAM = 1186,
        IDC_BARCODE = 1346,
        IDC_PATHFONT = 1378,
        IDC_EXPORT = 3099,
        IDC_OTHER = 3010,
        IDC_SPACE_AUTO = 3121,
        IDC_SPACE_GAP = 3119,
        IDC_SPACE_PITCH = 3120,
        IDC_SPACE_CAPTION = 1343,
        IDC_SPACE = 1345,
        IDC_HEIGHT_CAPTION = 5009,
        IDC_HEIGHT = 1416,
        IDC_TEXT_CAPTION = 1348,
        IDC_VALID = 1347,
        IDC_TEXT = 1430,
        IDC_ENVARTEXT = 1198,
        IDC_ELEMLIST = 3108,
        IDC_ADD = 3109,
        IDC_DELETE = 3110,
        IDC_PREV = 3111,
        IDC_NEXT = 3112,
        IDC_MODIFY = 3115,
        IDC_ARRAY = 3028,
        IDC_ADVANCE = 1290,
    };
    enum { ICON_CHARPARAM = 193, ICON_PATH = 269, ICON_BARCODE = 268, ICON_HATCH = 296, ICON_EXPORT = 297,
           ICON_SPACE_AUTO = 17016, ICON_SPACE_GAP = 335, ICON_SPACE_PITCH = 336 };

    CDlgPropSuperText();
    ~CDlgPropSuperText() override;

    void SetTexts() override;
    CEntity* ApplyToEntity(CEntity* ent) override;

    // The page's own write, one undo step "Modify"; nothing unless one text with elements is
    // picked and a font chosen.
    void OnModify();
    void MoveDatumToOrigin();
    // Replaces every picked entity by a transformed copy, one undo step "Modify".
    void TransformPick(const CMatrix2d& m);
    // The variable-text sub-pages' string (WM_SET_TEXT_STRING): null or empty empties the edit.
    void OnSetTextString(const QString* text);
    // The edit's text without trailing white space and without CR.
    QString GetPageText() const;
    void CheckBarcode();

    // Element list.
    void OnAddElement();
    void OnDelElement();
    void OnPrevElement();
    void OnNextElement();
    void OnModifyElement();
    void OnArray();
    // The element index of a list row, -1 for none.
    int ElementOfRow(int row) const;

    // Tools: each edits the page's values and applies them with OnModify.
    void OnCharParam();
    void ApplyCharParam(CTextPageModel::CharParam& p);
    void OnPathFont();
    void ApplyPathFont(const CTextPageModel::PathParam& p);
    void ApplyPathFont(const CDlgPathFont& dlg) override;
    void OnBarcode();
    void OnExportText();
    void OnTextHatch();
    void OnAdvance();

    CTextPageModel& Model() { return m_model; }
    CTextEdit* GetTextEdit() const { return m_pTextEdit; }
    // The TEXT command's last step: the keyboard into the text edit while the page is shown.
    void FocusTextEdit();

protected:
    bool OnInitDialog() override;
    void LoadFromEntity(CEntity* ent) override;
    // The text, its elements or variable values and sizes of a text no longer picked go.
    void ShowNothing() override;
    bool HasUnitTexts() const override { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Alt+A stays the dialog's on a Polish system (AltGr with A types a letter there).
    virtual bool IsPolishSystem() const;

private:
    int FontKind() const;
    void FillFontList();
    void ShowForKind(int kind, bool withHeightCaption);
    void OnFontTypeChange();
    void OnFontChange();
    void OnEnableVarText();
    void OnSpaceChange();
    void ShowElementControls(bool show);
    int SpaceModeOfRadios() const;
    // Height and text from the controls into the model; false without a selected font.
    bool ReadControls();
    tagFontSet WriteTextToClone(CEntSuperText& clone, int fontId) const;
    void StoreDefaults(const tagFontSet& set, const CEntSuperText& clone, bool withStyle);
    CEntSuperText* PickedText() const;
    // What every element list edit takes from the page.
    CSuperTextElements::Frame ElementFrame() const;
    void SetPreviewSample();

    CTextPageModel m_model;
    CFontComboBox* m_pFontList = nullptr;
    CTextEdit* m_pTextEdit = nullptr;
    std::unique_ptr<CTextPreviewWnd> m_pPreview;
    int m_nLastFontType = -1;
    bool m_bFontPicked = false;
    CSuperTextElements m_elements;
};
