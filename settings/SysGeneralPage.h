#pragma once

// General page: unit, grid, paste offset, marking mutex, start and exit programs, port masks.
// The remote-marking controls exist but stay hidden; the flag and a stored address pass through.
// Lengths are shown in the unit in force when the dialog opened; a new unit is only stored.

#include "settings/SysPage.h"

class CSysGeneralPage : public CSysPage
{
public:
    enum {
        IDD = 2022,
        IDC_UNIT_LABEL = 1315, IDC_UNIT = 1317,
        IDC_PASTEX_LABEL = 1205, IDC_PASTEX = 1203, IDC_PASTEY_LABEL = 1206, IDC_PASTEY = 1204,
        IDC_GRID_GROUP = 1207, IDC_GRID_LABEL = 1201, IDC_GRID = 1202,
        IDC_UNIT1 = 1251, IDC_UNIT2 = 1252, IDC_UNIT3 = 1253,
        IDC_SHOWGRID = 1326, IDC_INMASK = 3109, IDC_OUTMASK = 3110, IDC_MARKMUTEX = 3022,
        IDC_START_GROUP = 3052, IDC_START = 1428, IDC_START_BROWSE = 3048,
        IDC_EXIT_GROUP = 3051, IDC_EXIT = 1054, IDC_EXIT_BROWSE = 3050,
        IDC_REMOTE_GROUP = 1318, IDC_REMOTE = 1319, IDC_IP_LABEL = 3133, IDC_IP = 1068,
    };
    CSysGeneralPage();

    void Apply() override;

    void OnRemoteMark();
    void OnBrowseStartProgram();
    void OnBrowseExitProgram();
    void OnInputMask();
    void OnOutputMask();

protected:
    bool OnInitDialog() override;

private:
    void Browse(QString& stored, int editId);
    void EditMask(quint16& mask, const QString& title);
};
