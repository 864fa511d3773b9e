#pragma once

// The plug-in manager: loads the libraries of the plug-in folder, asks each for its identity and
// commands (PlugProto.h), registers the commands with the command manager and keeps one record per
// plug-in found, in load order. The system-parameter dialog reads the records and writes their
// enabled flags; the flags are kept in "plug.ini" of the folder and honoured at the next start.
//
// Only files named like "Name.plg" or "Name.so" (one dot) directly in the folder are opened; a library
// without the entry point or with another ABI number is refused with a message and not listed.
// A listed plug-in that is incompatible, reports itself disabled or is switched off adds no
// command. Command index i (id 41000 + i) counts over all plug-ins in load order.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CCmdMgr;
class CCommand;
class QLibrary;

struct PlugRecord
{
    QString m_strFileName;     // shown in the list
    QString m_strText;         // the plug-in's own name
    quint32 m_nVersion = 0;    // packed: SplitSoftVersion
    int m_bEnabled = 1;        // 1 usable, any other value unusable
    int m_nParam1 = 0;         // index of the plug-in's first command
    int m_nParam2 = 0;         // number of its commands
};

struct PlugCommand
{
    CCommand* pCmd = nullptr;  // owned by the command manager once registered
    QString strMenuText;
    QString strParentText;
    int nPlug = 0;             // record index
};

class CPlugMgr
{
public:
    static constexpr int MAX_PLUG_CMDS = 200;

    CPlugMgr();
    // Deletes the commands no command manager took, then unloads the libraries: the command
    // manager that holds the others must be deleted first.
    ~CPlugMgr();
    CPlugMgr(const CPlugMgr&) = delete;
    CPlugMgr& operator=(const CPlugMgr&) = delete;

    // Loads every plug-in of folder (default: gf_GetPlugPath()), registering commands with cmds
    // (default: gf_GetCmdMgr(); none: this manager keeps them). Returns the number of commands.
    int LoadAllPlug(const QString& folder = QString(), CCmdMgr* cmds = nullptr);
    // What was refused while loading, one text a file.
    QStringList GetLoadErrors() const { return m_errors; }
    // Writes the records' enabled flags to "plug.ini" of the folder; false when it fails.
    bool SaveStates() const;

    int GetPlugCount() const { return static_cast<int>(m_records.size()); }
    // Null outside 0..GetPlugCount()-1.
    PlugRecord* GetRecord(int index);
    const PlugRecord* GetRecord(int index) const;
    void AddRecord(const PlugRecord& rec) { m_records.append(rec); }
    void RemoveAll() { m_records.clear(); }

    int GetPlugCmdCount() const { return static_cast<int>(m_cmds.size()); }
    const PlugCommand* GetPlugCommand(int index) const;
    // Runs the command of that index with sub-command 0; false for a bad index.
    bool RunPlugCommand(int index);
    bool IsEnabledPlugCommand(int index) const;

private:
    bool LoadPlug(const QString& path, CCmdMgr* cmds, const QList<std::pair<QString, QString>>& states);

    QString m_strFolder;
    CCmdMgr* m_pCmdMgr = nullptr;
    QList<PlugRecord> m_records;
    std::vector<PlugCommand> m_cmds;
    std::vector<std::unique_ptr<QLibrary>> m_libs;
    QStringList m_errors;
};

// Unpacks a version: major bits 24-31, minor 16-23, build 0-15 (0x02000000 is 2.0.0).
void SplitSoftVersion(quint32 version, int& major, int& minor, int& build);
