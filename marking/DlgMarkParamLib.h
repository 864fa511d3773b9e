#pragma once

// The parameter library dialog: pick a named set of the mark-parameter library, store the
// caller's block under a name, delete a set, or overwrite the protected set "Default".
//
// The caller copies its block into m_param before DoModal and takes it back after IDOK (the
// chosen set). Save, Delete and Apply to default write "MarkParam.lib" at once; those changes
// stay when the dialog is then cancelled. A failing write is reported.

#include "platform/fennix/drawing/MarkParam.h"
#include "platform/ui/Dialog.h"

// True when a is greater than b by character code (case-sensitive, capitals before small
// letters).
bool IsStringGreater(const QString& a, const QString& b);

class CDlgMarkParamLib : public CDialog
{
    Q_OBJECT

public:
    enum {
        IDD = 2070,
        IDC_LIST = 3035, IDC_APPLYDEF = 1292, IDC_SAVEAS = 1293, IDC_DELETE = 1294,
        IDC_GROUP = 1295, IDC_SORT = 3356,
    };

    explicit CDlgMarkParamLib(QWidget* parent = nullptr);

    // A new block (the defaults of a parameter block) until the caller copies its own in.
    MarkParam m_param;

    // The "Sort by name" switch, kept for the program run.
    static int GetSortByName();
    static void SetSortByName(int sort);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillList();
    void OnSort();
    void OnSaveCurrent();
    void OnDelete();
    void OnApplyToDefault();
    // Writes the library; a failure is reported.
    void SaveLib();
    QString SelectedName() const;
};
