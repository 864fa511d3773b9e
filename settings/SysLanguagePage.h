#pragma once

// Language page: the language files of the language folder by their display names, then the
// built-in "English" (always listed, also when no file is valid). The choice takes effect at the
// next start.

#include "settings/SysPage.h"

#include <QStringList>

class CSysLanguagePage : public CSysPage
{
public:
    enum { IDD = 2021, IDC_LANG = 1209, IDC_NOTE = 1408, MAX_FILES = 100 };
    CSysLanguagePage();
    void Apply() override;

    // The language id pair of a LANGUAGE value.
    static void LangIdPair(const QString& language, quint8& primary, quint8& sub);

protected:
    bool OnInitDialog() override;

private:
    QStringList m_files;   // file names in the language folder, in list order
};
