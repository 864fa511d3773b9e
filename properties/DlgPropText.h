#pragma once

// The text page (template 188): font type and font, shown height, the string (LF line breaks)
// and the tools of the text. It serves plain, circle and path texts and,
// until the text-with-elements page exists, the texts that Draw > Text places (the same fields).
//
// The page's values live in a CTextPageModel made with the text page's rules (no angle clamp,
// the path tool edits a circle text's own circle, the panel's Apply writes the path layout too).
//
// Two ways to write: Modify (Enter outside the string, F5, the tools) is the page's own undo step
// "Modify" and writes the export settings too; ApplyToEntity is the panel's Apply inside the
// panel's step. Both write a tree copy (WriteTextToClone) and store the font set and alignment as
// the defaults of new texts; a failed save is reported once until a save succeeds again. Sizes
// on the page are shown sizes: the placement matrix's scale is taken out when writing back.
//
// Font: the text keeps its font unless the operator picks a kind or a font on the page (a font
// missing from the list shows the kind's first font without taking it).
//
// Clamps: height at least 0.01; width ratio 0.01..100; circle diameter at least 0.01.
//
// Variable text (plain, circle and path texts; not texts with elements): the switch shows the
// kind list and the frame with the five sub-pages (kind order), one shown at a time. A sub-page's
// preview replaces the page's string; Enter on a sub-page is Modify. A write takes the switch,
// the kind and every sub-page's values; the shared file name comes from the dynamic-file page
// for that kind, else from the list-file page. A value a sub-page refuses stops the write.
// Changing only the kind neither marks the page modified nor writes anything.

#include "properties/PropPage.h"

#include "core/FontComboBox.h"
#include "properties/DlgTextPath.h"
#include "properties/TextPageModel.h"
#include "platform/fennix/text/EntSuperText.h"

#include <memory>
#include <vector>

class CEntSuperText;
class CEntText;
class CDlgTextVarPage;

class CDlgPropText : public CPropPage, public CPathFontOpener
{
    Q_OBJECT

public:
    static constexpr int IDD = 188;
    enum CtrlId {
        IDC_FONTTYPE = 1191,
        IDC_FONT = 1192,
        IDC_FONT_CAPTION = 1355,
        IDC_HEIGHT_CAPTION = 5009,
        IDC_HEIGHT = 1416,
        IDC_TEXT_CAPTION = 1348,
        IDC_TEXT = 1430,
        IDC_VALID = 1347,
        IDC_ENVARTEXT = 1198,
        IDC_VARKIND = 1245,
        IDC_VARFRAME = 1238,
        IDC_CHARPARAM = 1186,
        IDC_BARCODE = 1346,
        IDC_PATHFONT = 1378,
        IDC_EXPORT = 3099,
        IDC_HATCH = 3066,
    };
    // Font type list index to font attribute bit (the model's kinds).
    enum FontType {
        FONTTYPE_TTF = CTextPageModel::KIND_TTF, FONTTYPE_JSF, FONTTYPE_DMF, FONTTYPE_BCF, FONTTYPE_SHX,
        FONTTYPE_COUNT
    };

    CDlgPropText();
    ~CDlgPropText() override;

    void SetTexts() override;
    CEntity* ApplyToEntity(CEntity* ent) override;

    // The page's own write, one undo step; nothing unless one text is picked and a font chosen.
    void OnModify();
    // The tools' results: clamped into the page, then written with OnModify.
    void ApplyCharParam(CTextPageModel::CharParam p);
    void ApplyPathFont(const CDlgPathFont& dlg) override;
    // The character-format dialog on the page's values; its Apply writes at once.
    void OnCharParam();
    // The export dialog; OK writes with OnModify.
    void OnExportText();
    // The path tool (circle and path texts): the path dialog on the page's values.
    void OnPathFont();
    // The hatch of the picked text: OK creates or edits it, "Delete Hatch" removes it.
    void OnTextHatch();
    // Moves the chosen point of the pick box (configuration's origin point) to the origin.
    void MoveDatumToOrigin();

    // Index of the font type list for the attribute bits of a font (-1 when none fits).
    static int FontTypeOfAttrib(int attrib);

    // The sub-page of a variable kind (0 keyboard .. 4 dynamic file), null outside.
    CDlgTextVarPage* GetVarPage(int kind) const;
    // A sub-page's preview: the page's string becomes it (empty for none) as a text change.
    void OnSetTextString(const QString& text);

    // The page's values (shown sizes).
    CTextPageModel& Model() { return m_model; }

protected:
    bool OnInitDialog() override;
    void LoadFromEntity(CEntity* ent) override;
    // The text, its elements or variable values and sizes of a text no longer picked go.
    // The face goes too: a barcode's shows its type.
    void ShowNothing() override { ClearEdits(this); SetCurSel(IDC_FONT, -1); }
    bool HasUnitTexts() const override { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFontList();
    void OnFontTypeChange();
    void ShowControlsForType(int fontType);
    // Reads height and text from the controls; false without a selected font.
    bool ReadControls();
    // The record's type follows the chosen barcode font, and "Valid" says whether its coder
    // takes the page's text; nothing unless a barcode font is chosen.
    void CheckBarcode();
    // False when a sub-page refused a value: nothing is to be written then.
    bool WriteTextToClone(CEntSuperText* clone);
    bool WriteVarText(CEntText* clone);
    void OnEnableVarText();
    void ShowVarTextPage();
    void ShowVarControls(bool plainText);
    void StoreTextDefaults(const tagFontSet& set, const CEntSuperText& clone, bool modify);
    // The font id to write: the text's own unless the operator picked one.
    int FontIdToWrite(const CEntSuperText& text) const;
    CEntSuperText* PickedText() const;
    // The barcode button: the barcode dialog for the picked text, written back on OK.
    void OnBarCode();

    // The preview's sample: the page's text up to its first line break.
    void SetPreviewSample();

    CTextPageModel m_model{CTextPageModel::TEXT_PAGE};
    bool m_bCircleOrPath = false;
    bool m_bFontPicked = false;
    CFontComboBox* m_pFontList = nullptr;
    std::vector<CDlgTextVarPage*> m_varPages;   // owned by the frame, kind order
    std::unique_ptr<CTextPreviewWnd> m_pPreview;
    int m_nLastFontType = -1;
    tagFontSet m_lastSet;         // the converted set of the last write
};
