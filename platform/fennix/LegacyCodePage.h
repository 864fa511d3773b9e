#pragma once

// The one legacy code page of the process (an iconv name such as "CP1252", "CP1251", "GBK",
// "CP932", "BIG5"; "CP1252" until set): the encoding of list and dynamic files that are not
// UTF-8, and the index of shape and big fonts' characters above 127. The program sets it from
// custom.ini [TOLVEX_FONT] CODEPAGE (through CFontMgr::SetLegacyCodePage, which also drops the
// shape glyphs looked up in the old page).

#include <QByteArray>
#include <QString>

// False, the page unchanged, for a name iconv does not know.
bool gf_SetLegacyCodePage(const QString& name);
QString gf_GetLegacyCodePage();
// Bytes in the page as text; a byte sequence the page does not hold gives U+FFFD.
QString gf_DecodeLegacy(const QByteArray& data);
// A character's code in the page: its one byte, or two bytes as lead * 256 + trail; the
// character itself below 128 or when the page cannot write it.
quint32 gf_LegacyCode(char32_t code);
