#pragma once

// A variable text as a run's record knows it again: what it is, and how far runs have taken it.

#include <QByteArray>

class CEntity;

// What a text is apart from where it stands, its size and how far runs have taken it: its kind,
// its variable content (sources, series, elements), its own array and its export. Equal for a
// text and a copy of it moved, scaled, converted to the other unit or run on; empty for an
// entity that is no text.
QByteArray gf_TextIdentity(const CEntity* text);
// text takes from's running values (a serial's value and the marks made with it, a list's line,
// a query's row, a daily reset's moment, a host's last answer) and nothing else; false, nothing
// changed, when from is not the same text (gf_TextIdentity differs).
bool gf_TakeRunningValues(CEntity* text, const CEntity* from);
