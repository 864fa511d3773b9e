#pragma once

// Whether a marking run fits the board's field, checked before anything is sent: the board
// refuses a position beyond its field only when the command reaches it, by then part of the
// run may already be in its list.

#include <QString>

class CEntity;
class CZelDev;

// The message for the first marked top-level entity (picked ones only with selectOnly) whose
// box, array copies included, lies outside the field, naming it by its name or else its kind,
// with its position and the field; then the configured end position (end-jump mode 6). Empty
// when everything fits. Hidden entities, marking steps and entities whose pen does not mark
// send no position and are passed over.
QString CheckRunField(CZelDev* dev, bool selectOnly);
// The message for an entity whose value of this part (a serial number grown wider, a new line
// of a file) takes it outside the field, naming it, the value and the field; empty when it fits.
QString CheckPartField(CZelDev* dev, const CEntity* ent, const QString& value);
