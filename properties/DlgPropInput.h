#pragma once

// The input page (template 2037) of the entity property panel: the input condition one input
// entity waits for, and its prompt. Box 1011 + k is input k: ticked, it must be high; clear,
// low; indeterminate, it does not matter. Only the inputs of the configuration's input mask are
// offered; applying keeps the entity's conditions on the other inputs, which the page neither
// shows nor edits. Enter in the multi-line prompt edit 1062 starts a new line.

#include "properties/PropPage.h"

class CDlgPropInput : public CPropPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 2037;
    enum Ctrl {
        IDC_GRP_COND = 1030,
        IDC_PORT0 = 1011,   // 1011 + k: input k, k = 0..15
        IDC_GRP_MSG = 1402,
        IDC_MSG_ENABLE = 1404,
        IDC_PROMPT = 1062,
    };

    CDlgPropInput();

    CEntity* ApplyToEntity(CEntity* ent) override;
    void SetTexts() override;

protected:
    bool OnInitDialog() override;
    void LoadFromEntity(CEntity* ent) override;
    bool TakesEnterFrom(QWidget* focus) const override;

private:
    void OnValueChanged();

    bool m_bLoading = false;   // our own writes into the controls are no change of the operator
};
