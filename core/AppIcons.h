#pragma once

// The program's small icons by their resource id, drawn by our own picture code: the nine
// position-datum icons (221, 288 to 295: a three-by-three grid with the datum's cell filled), the
// keep-ratio padlocks (185 closed, 186 open), the array order icons (179, 187, 189, 190), the
// text tools' icons and the spot-size calculator's (380).
// An unknown id gives an empty icon.

#include <QIcon>

class QAbstractButton;

QIcon gf_LoadAppIcon(int id);
// Icons of the tool buttons shared by several windows.
enum AppIconId {
    APP_ICON_CHARFORMAT = 193,
    APP_ICON_BARCODE = 268,
    APP_ICON_PATH = 269,
    APP_ICON_HATCH = 296,
    APP_ICON_EXPORT = 297,
    APP_ICON_SPOTSIZE = 380,
};
// Shows the icon on an icon button and remembers its id (GetButtonIconId), as BM_SETIMAGE would.
void gf_SetButtonIcon(QAbstractButton* button, int id);
// The id last set with gf_SetButtonIcon; 0 when none.
int gf_GetButtonIconId(const QAbstractButton* button);
