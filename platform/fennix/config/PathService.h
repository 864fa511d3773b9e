#pragma once

// The path service: every file or folder name the program uses is resolved here, so that names
// spelt in any letter case ("PLUG\\", "plug/", "Custom.ini") find what exists on a case-sensitive
// file system. Backslashes are accepted as separators.

#include <QString>

// The default work directory: TOLVEX_WORKDIR when set, else the folder of the program file.
// Absolute, always ending in '/'.
QString gf_GetDefaultWorkPath();

// Registers the work directory (workPath, or the default when empty) and its plug-in ("PLUG"),
// language ("LANG"), font ("FONT") and parameter ("PARAM") folders in the registry, each ending
// in '/' and spelt as found on disk. Returns 0 when the work directory does not exist (the paths
// are registered all the same).
int gf_InitPaths(const QString& workPath = QString());

// Turns a path into the existing file or folder it names, matching each component
// case-insensitively (an exact match wins). From the first component that does not exist on,
// the given spelling is kept, so a new file can be created under the result. A relative path is
// taken relative to the work directory. A trailing separator is kept. Nothing is globbed.
QString gf_ResolvePath(const QString& path);

// The work directory joined with a relative name, resolved as above.
QString gf_GetWorkFile(const QString& name);

// The folder where the program keeps what every program of this user on this machine must find
// (records of runs whose document's folder takes none, notes of where records stand), whatever
// home or profile it runs under: a folder of the user's own in /var/tmp, which outlives a restart
// of the machine. Made on first use with rights for the user alone; a folder there that is a link,
// or not the user's own with those rights, is not used (empty). Tests set their own with
// gf_SetUserStateFolder; the one before is returned.
QString gf_UserStateFolder();
QString gf_SetUserStateFolder(const QString& folder);
