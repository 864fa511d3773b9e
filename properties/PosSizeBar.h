#pragma once

// The position and size bar (template 15023): the panel's position and size block in one row,
// with its keep-ratio and datum buttons and an Apply of its own, without pages, array settings,
// input condition or the edit right. It follows the entity notifications its owner forwards, as
// the panel does. Applying needs the right to move picked entities. No window hosts it yet.

#include "platform/fennix/model/EntityWnd.h"
#include "platform/ui/DialogBar.h"
#include "properties/PosSizeFields.h"

class CEntity;

class CPosSizeBar : public CDialogBar, public CEntityWnd
{
    Q_OBJECT

public:
    static constexpr int IDD = 15023;
    enum { IDC_APPLY = 3250 };

    CPosSizeBar();
    ~CPosSizeBar() override;

    bool InitBar();
    void SetTexts();
    void UpdateFromPick();
    void OnApply();
    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;
    // WM_PAGE_MODIFIED: 0 or 1 enable Apply (1 then applies), 2 disables it.
    void OnPageModified(int code);

    int GetDatum() const { return m_fields.GetDatum(); }
    bool IsApplyEnabled() const { return m_bApplyEnabled; }

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(int id, QKeyEvent* key) override;

private:
    void OnPositionChanged();
    void OnPosDatum();
    void DisableIfLocked();
    void EnableApply(bool enable);

    CPosSizeFields m_fields;
    bool m_bGeoModified = false;
    bool m_bApplyEnabled = true;
};
