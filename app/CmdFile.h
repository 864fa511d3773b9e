#pragma once

#include "platform/fennix/command/Command.h"

// "FILE": loads a document file into the data manager, replacing the open document, and ends at
// once. A loaded file's author, date and comment become the active document's. The run value is the address of a QString path (the caller keeps it alive), or 0 to ask
// for the file in the open dialog.
class CCmdFile : public CCommand
{
public:
    // GetLastResult when the open stopped before anything was changed (dialog or save prompt
    // cancelled, or the save before the open failed).
    static constexpr int OPEN_CANCELLED = -1;

    explicit CCmdFile(CCmdMgr* mgr = nullptr);
    ~CCmdFile() override;

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;

    // The open sequence; returns OPEN_CANCELLED or the result of OpenTlxFile (0 loaded).
    int OpenFile(const QString* pPath);
    // Empties the document: undo history, entities, pens; the view shows the empty document.
    void Reset();
    // The result of the last run's OpenFile, for the document that ran it.
    int GetLastResult() const { return m_nLastResult; }

    // The message for a non-zero result of OpenTlxFile.
    static QString GetOpenErrorText(int code);

private:
    // The prompt's Yes: false when the save failed or was cancelled, which stops the open.
    bool SaveBeforeOpen();
    // The whole view is drawn anew from the document.
    void RedrawView();

    int m_nLastResult = OPEN_CANCELLED;
};
