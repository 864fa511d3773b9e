#pragma once

#include "platform/fennix/command/Command.h"

// "IMPORTVECFILE": asks for a vector file (CDlgImportVector) and adds it as one vector-file
// entity in one undo step, picked, centred on the origin when the dialog says so. A file that
// cannot be read is reported (with the reader's reason); no entity, no undo step. A long import
// shows its progress and can be cancelled (CImportProgress): then nothing changes and nothing is
// said. Ends at once.
class CCmdImportVecFile : public CCommand
{
public:
    explicit CCmdImportVecFile(CCmdMgr* mgr = nullptr);
    ~CCmdImportVecFile() override;

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
};
