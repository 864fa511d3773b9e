#pragma once

// The parameter library "MarkParam.lib" in the parameter folder: named sets of laser
// parameters, in the order they were added. The set named "Default" is the one pens with the
// use-default flag follow.

#include "platform/fennix/drawing/MarkParam.h"

#include <QString>
#include <vector>

class CMarkParamLib
{
public:
    // Result codes of LoadParamLib.
    enum { LOAD_OK = 1, LOAD_MISSING = 2, LOAD_DAMAGED = 0, LOAD_UNREADABLE = -1 };

    CMarkParamLib() = default;
    ~CMarkParamLib();
    CMarkParamLib(const CMarkParamLib&) = delete;
    CMarkParamLib& operator=(const CMarkParamLib&) = delete;

    int GetParamNum() const { return int(m_params.size()); }
    // Set i, or null when out of range.
    MarkParam* GetParam(int i) const;
    // The first set of that name (exact, case-sensitive), or null.
    MarkParam* FindParam(const QString& name) const;
    // Its index, or -1.
    int FindParamIndex(const QString& name) const;
    // Appends the set and takes ownership of it. Returns its index, -1 for null.
    int AddMarkParam(MarkParam* param);
    // Deletes the first set of that name. 0 when there is none.
    int DeleteParam(const QString& name);
    // Empties the library and adds the built-in block (named "Default") in the configuration's
    // unit.
    void CreateDefault();

    // Paths are resolved by the path service (any letter case finds the existing file).
    // The sets are held in the configuration's unit; the file records that unit.
    // Writes every set (atomically: on failure the old file stays as it was). 0 on failure.
    int SaveParamLib(const QString& path) const;
    // Replaces the sets by those of the file, converted to the configuration's unit when the
    // file records the other one (a file without a unit is taken as it is): LOAD_OK.
    // Otherwise the library is unchanged:
    // LOAD_MISSING without a file, LOAD_UNREADABLE when it cannot be opened, LOAD_DAMAGED
    // when it is not a whole library file.
    int LoadParamLib(const QString& path);
    // A change of the program's unit from `from` to `to`: the file's sets are converted into
    // `to` and the file records that unit. A file without the record holds sets in `from` (it
    // was written before files recorded their unit). No file, or one that is not a whole
    // library (left for the next load to report): nothing to do. 0 when it cannot be written.
    static int ConvertParamLibFile(const QString& path, int from, int to);

    // Non-zero when the pen panel works for YAG lasers (the configuration's pen-panel laser
    // kind is 1 or 2), which shows the pulse-point settings.
    int IsYagMode() const;

private:
    void RemoveAll();

    std::vector<MarkParam*> m_params;
};

// The full path of "MarkParam.lib" in the parameter folder.
QString gf_GetParamLibFileName();
// Loads the process-wide library from the parameter folder. A missing file gives a library
// holding only "Default" (result 1). A damaged file gives the same, is renamed to
// "MarkParam.lib.bad" so that a later save cannot destroy it, and the result is 0; so is a
// file that cannot be read (left where it is).
int gf_InitMarkParamLib();
// The process-wide library; until gf_InitMarkParamLib it holds only "Default". Never null.
CMarkParamLib* gf_GetParamLib();
