#pragma once

// Whether a marking run fits the board's field, checked before anything is sent: the board
// refuses a position beyond its field only when the command reaches it, by then part of the
// run may already be in its list.

#include "platform/gometa/Box2d.h"

#include <QString>

#include <map>

class CEntity;
class CZelDev;

// Where entities are marked when not at their drawn place: the box each is marked in.
using MarkedPlaces = std::map<const CEntity*, Box2d>;

// The message for the first marked top-level entity (picked ones only with selectOnly) whose
// box, array copies included, lies outside the field, naming it by its name or else its kind,
// with its position and the field; then the configured end position (end-jump mode 6). Empty
// when everything fits. Hidden entities, marking steps and entities whose pen does not mark
// send no position and are passed over. With placedPerPart the entities are left to
// CheckPartField (they are marked away from where they are drawn), only the end position is
// checked.
QString CheckRunField(CZelDev* dev, bool selectOnly, bool placedPerPart = false);
// What of a part, its values taken (a serial number grown wider, a new line of a file, a piece
// of a split text), lies outside the field: the first marked top-level entity (picked ones only
// with selectOnly) beyond it, named with its value, its position and the field ("the next value
// ... lies outside the marking field ..."). Empty when the whole part fits. An entity in
// marked is checked, and named, where it is marked (nothing of it when its box is empty).
QString CheckPartField(CZelDev* dev, bool selectOnly, const MarkedPlaces* marked = nullptr);
// The operator's sentence for a run that ended before such a part, with the parts it marked.
QString PartFieldSentence(int partsMarked, const QString& outside);
