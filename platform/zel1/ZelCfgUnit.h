#pragma once

// A board's configuration file read in the program's unit of length.

#include <QString>
#include <QStringList>

struct ZelCfg;

// Reads the file at path into cfg in unit (0 mm, other inch). A file that cannot be read is set
// aside (when there is one: it still holds the operator's settings) and replaced by the defaults
// in unit; a file in the other unit is converted, one from before the unit was recorded is taken
// to be in unit. A replaced or converted file is written back at once. Non-zero when the file
// was read. Refused values keep cfg's own and are listed in refused (see gf_ReadZelCfg).
int gf_ReadZelCfgInUnit(ZelCfg& cfg, const QString& path, int unit, QStringList* refused = nullptr);
