#pragma once

#include <QString>

class CEntity;

// The display name of the entity's kind in the current language; empty for a kind without one.
QString GetEntityTypeName(const CEntity* pEnt);
