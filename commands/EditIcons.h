#pragma once

// The icons of the editing commands' dialogs and panels by resource id, drawn by our own picture
// code: the circle array's turning sense (156 clockwise, 270 counter-clockwise), the transform
// panel's page buttons (206 move, 279 rotate, 282 scale, 280 size, 281 shear) and the mirror
// buttons (209 left-right, 283 top-bottom) and the distribution choices (359 to 362 top, centre,
// space, bottom; 363 to 366 left, centre, space, right). Other ids come from gf_LoadAppIcon.

#include <QIcon>

class QAbstractButton;

QIcon gf_LoadEditIcon(int id);
// Shows the icon on a button and remembers its id (as gf_SetButtonIcon does for the app icons).
void gf_SetEditButtonIcon(QAbstractButton* button, int id);
