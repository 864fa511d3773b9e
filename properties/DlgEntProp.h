#pragma once

// The entity property panel (template 2052) inside the object property bar: the position (X, Y
// at the position datum, Z) and size (W, H) of the pick, the array settings and input condition
// of a single pick, and the property page of the single picked entity's type. Apply writes what
// was typed back as one undo step.
//
// Display states after a refresh:
// - nothing picked: the fields disabled, no page applies (the last page stays, disabled);
// - one pick: the fields enabled, the type's page shown (a type without a page leaves the last
//   page shown and disabled); IO and Array shown except for timer, input and output entities;
// - several picks: X, Y, W, H enabled, Z disabled and as it stood, IO and Array hidden;
// - the ARRAYTEXT command with picked copies: X, Y, W, H show and edit the copies' box.
// Without the right to move picked entities the fields, IO, Array and Apply are disabled; without
// the right to edit entities the page is disabled and Apply changes nothing. Operating mode 2
// disables every control after each notification.
//
// A page taller than the bar scrolls inside it, so no page makes the bar or the main window
// taller; the page's width is kept whole, and its edits keep room for a number with three decimals.
//
// The pages follow the page protocol of CPropPage; the panel is their host. The page slots stand
// in the order of the page table (PAGE_SLOTS in the source); a slot whose page is not built acts
// as a type without a page.

#include "core/DockPanel.h"
#include "properties/PosSizeFields.h"
#include "properties/PropPage.h"

#include <memory>
#include <vector>

class CArrayTextCopies;
class CEntity;
class QLayout;
class QScrollArea;

class CDlgEntProp : public CDockPanel, public CPropPageHost
{
    Q_OBJECT

public:
    static constexpr int IDD = 2052;
    enum {
        IDC_APPLY = 1105, IDC_ARRAY = 3028, IDC_IOCOND = 3029, IDC_PAGEAREA = 3031,
    };

    // With the pages of the page table.
    CDlgEntProp();
    // With these pages in place of the table's (in their order).
    explicit CDlgEntProp(std::vector<std::unique_ptr<CPropPage>> pages);
    ~CDlgEntProp() override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;
    void SetTexts() override;
    // The fields and the shown page at its own size: the scroll area's hint is that of the
    // first page it held.
    QSize WholeSize() const override;

    // CPropPageHost
    void OnPageModified(int code) override;
    void OnPageApplyCommand() override { OnApply(); }

    void UpdateFromPick();
    void OnApply();

    CPropPage* GetCurPage() const { return m_pCurPage; }
    const std::vector<std::unique_ptr<CPropPage>>& GetPages() const { return m_pages; }
    int GetDatum() const { return m_fields.GetDatum(); }
    bool IsGeometryModified() const { return m_bGeoModified; }
    bool IsPageModified() const { return m_bPageModified; }
    // The array settings and input condition the next Apply writes.
    int m_bColumnFirst = 1;
    int m_bZigzag = 1;
    int m_nArrayCntX = 1;
    int m_nArrayCntY = 1;
    double m_dArrayDistX = 0.0;
    double m_dArrayDistY = 0.0;
    quint16 m_nInputMustOn = 0;
    quint16 m_nInputMustOff = 0;

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(int id, QKeyEvent* key) override;

private:
    void BuildControls();
    void ShowPageForPick();
    void ShowNoBox();
    void HideStalePage();
    void DisableIfLocked();
    void ForwardToPages(int msg, quintptr wParam, quintptr lParam);
    void SetModified();
    void ShowIoArray(bool show);
    CPropPage* PageForType(int type) const;
    void UpdateDatumButton(bool withCoordinates);
    void ApplyToOnePick(CEntity* e, PosSizeValues v);
    // A barcode typed so small that its narrowest module is narrower than the laser beam is
    // refused with a message; any other entity or size passes.
    bool BarCodeTakesSize(CEntity* e, const PosSizeValues& v);
    void OnPosDatum();
    void OnArray();
    void OnIOCondition();
    // The running ARRAYTEXT command, null when another (or none) runs.
    static CArrayTextCopies* ArrayTextCmd();

    std::vector<std::unique_ptr<CPropPage>> m_pages;
    CPropPage* m_pCurPage = nullptr;
    QWidget* m_pPageArea = nullptr;
    QScrollArea* m_pPageScroll = nullptr;
    QLayout* m_pTopLayout = nullptr;
    QWidget* m_pPosSizeFrame = nullptr;   // the frame of the position and size fields
    CPosSizeFields m_fields;
    bool m_bGeoModified = false;
    bool m_bPageModified = false;
};
