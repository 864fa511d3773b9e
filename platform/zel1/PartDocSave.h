#pragma once

// The save of the document after each part marked whole, when the board's configuration asks
// for it: one rule for every run that marks parts, the program's and the plug-ins'.

#include <QString>

class CZelDev;

// The file the document is saved to after a part: its own, when dev's configuration asks for the
// save; empty when it does not or the document has no name yet.
QString gf_PartSavePath(const CZelDev* dev);

// Saves the registered document as it stands to path (TlxFileResult). Saved, the file holds the
// values the runs used, so their record (what the save question names) is emptied.
int gf_SaveDocAfterPart(const QString& path);
// Saves the registered document as it stands to path during a run (TlxFileResult): the run's
// record knows the file's new content before the file holds it.
int gf_SaveRunningDoc(const QString& path);
