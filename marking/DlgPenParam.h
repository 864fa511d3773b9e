#pragma once

// The pen panel (template 2045) inside the mark parameter bar: the 256 pens in a list, and the
// laser parameters of the pen it shows in rows of up-down edits. It binds its controls to the
// pen editing model (CPenEditModel), which does the work; the panel shows what the model holds.

#include "core/DockPanel.h"
#include "marking/PenEditModel.h"

#include <functional>

class QGridLayout;
class QTableWidget;
class CUpDownEdit;

// The dialogs the panel's block buttons open, each run modally over the panel on a copy and
// answering IDOK when the copy is to be taken: the advanced dialog (CDlgAdvanceMarkParam: the
// block, the hide-TCs and pen-factor switches), the spot-size calculator (CDlgSpotSize: speed
// and frequency in Hz) and the parameter library (CDlgMarkParamLib: the block). Unset: the
// button does nothing.
struct PenPanelDialogs
{
    std::function<int(QWidget* parent, MarkParam& block, int hideTCs, int penFactor)> advance;
    std::function<int(QWidget* parent, double& speed, double& freq)> spotSize;
    std::function<int(QWidget* parent, MarkParam& block)> paramLib;
};

class CDlgPenParam : public CDockPanel, public CPenEditSink
{
    Q_OBJECT

public:
    static constexpr int IDD = 2045;
    enum {
        IDC_PENLIST = 1451, IDC_CURPEN = 1426, IDC_CURPEN_CAP = 3033, IDC_USEDEFAULT = 3032,
        IDC_CW = 3092, IDC_ADVANCE = 1290, IDC_SPOTSIZE = 3249, IDC_PARAMNAME = 3305,
        IDC_NAME = 3053, IDC_FROMLIB = 3034, IDC_APPLYDEF = 1292, IDC_SETANALOG = 3113,
        IDC_OUTPUT_CAP = 3066, IDC_OUTPUT = 3387,
        // Kept hidden: nothing shows them (see BuildHiddenControls).
        IDC_CO2 = 3199, IDC_YAGKIND = 3200, IDC_IPG = 3201, IDC_SPI = 3202, IDC_YAG = 3125,
        IDC_HEATING = 3304, IDC_MAXV_CAP = 3178, IDC_T1_CAP = 3179, IDC_MAXV = 3180, IDC_T1 = 3181,
        IDC_PARAMNAME_CAP = 3054,
        ID_MODIFYCOLOR = 32819, ID_APPLYTOPICK = 32821, ID_SETDEFPEN = 32822, ID_MARKONOFF = 32856,
    };
    // Edit and caption of each value row, in the model's field order.
    static const int s_editIds[CPenEditModel::F_COUNT];
    static const int s_captionIds[CPenEditModel::F_COUNT];
    static const int s_colorIds[8];

    CDlgPenParam();
    ~CDlgPenParam() override;

    // The panel that the mark bar and the shell refresh (the last one made that still lives).
    static CDlgPenParam* GetPenPanel();
    static PenPanelDialogs& Dialogs();

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;
    void SetTexts() override;
    void PenMessage(const QString& text) override;

    CPenEditModel& GetModel() { return m_model; }
    int GetCurPen() const { return m_model.GetCurPen(); }

    void FillPenList();
    void UpdateByLaserType(int pen);
    void ShowPickedPen();
    void RefreshForBoard();
    void OnUnitChanged();
    void ApplyPenToPicks(int pen);
    // The pen menu's commands on a row, as the menu runs them.
    void OnPenMenuCommand(int id, int row);
    CUpDownEdit* GetEdit(CPenEditModel::Field f) const;

protected:
    bool OnInitDialog() override;

private:
    void BuildControls();
    void BuildHiddenControls(QGridLayout* grid, int row);
    void UpdateControls();
    // Texts, rows, checks and list from the model; the edit `keep` keeps its text.
    void RefreshView(int keep = 0);
    void FillOutputs();
    void UpdateColorButtons();
    void SetMarkText(int row);
    void OnListDoubleClick(int row, int column);
    void OnListMenu(const QPoint& pos);
    void OnAdvance();
    void OnSpotSize();
    void OnParamName();
    void OnFromLibrary();
    void OnApplyDefault();
    // The configuration's pen-panel laser kind from the hidden kind controls; save: write the
    // configuration file too.
    void OnLaserKind(int kind, bool save);
    void OnHeatingEnergy();

    CPenEditModel m_model;
    QTableWidget* m_pList = nullptr;
    CUpDownEdit* m_pEdits[CPenEditModel::F_COUNT] = {};
};
