#pragma once

#include "platform/fennix/command/Command.h"

class CEntBitmap;
class CTolvexCfg;

// "IMPORTBMP": the operator picks a picture in the bitmap import dialog; it becomes one new
// bitmap at the end of the document, picked, as one undo step named "BitmapFile". The bitmap
// takes the configuration's bitmap defaults and, from a qualifying "defaultparambmp.ini", its
// grey-to-power table; with "put to centre" its box is centred on the origin. A picture that
// cannot be read is reported and nothing changes.
class CCmdImportBmp : public CCommand
{
public:
    explicit CCmdImportBmp(CCmdMgr* mgr = nullptr);
    ~CCmdImportBmp() override;

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;

    // The configuration's bitmap defaults into a new bitmap (every other value stays).
    static void ApplyDefaults(CEntBitmap& bmp, const CTolvexCfg& cfg);
    // The whole import of path after the dialog; false (and a message) when it cannot be read.
    bool ImportFile(const QString& path, bool putToCentre, int nSubCmd);
};
