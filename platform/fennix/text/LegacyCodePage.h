#pragma once

// The one legacy code page of the process (an iconv name such as "CP1252", "CP1251", "GBK",
// "CP932", "BIG5"; "CP1252" until set): the encoding of list and dynamic files that are not
// UTF-8, and the index of shape and big fonts' characters above 127. The program sets it from
// custom.ini [TOLVEX_FONT] CODEPAGE (through CFontMgr::SetLegacyCodePage, which also drops the
// shape glyphs looked up in the old page).

#include <QByteArray>
#include <QString>
#include <QStringList>

// False, the page unchanged, for a name iconv does not know.
bool gf_SetLegacyCodePage(const QString& name);
QString gf_GetLegacyCodePage();
// Bytes in the page as text; a byte sequence the page does not hold gives U+FFFD.
QString gf_DecodeLegacy(const QByteArray& data);
// A character's code in the page: its one byte, or two bytes as lead * 256 + trail; the
// character itself below 128 or when the page cannot write it.
quint32 gf_LegacyCode(char32_t code);

// A text file: UTF-8 when it is valid, else the legacy page (the system's is UTF-8 here, which
// would only give replacement characters); a leading byte-order mark dropped. False when the file
// cannot be read, is no regular file or holds more than maxBytes (FileRead.h), with the
// operator's message in why.
bool gf_ReadTextFile(const QString& path, QString& text, qint64 maxBytes, QString* why = nullptr);
// The bytes of a text file as gf_ReadTextFile reads them.
QString gf_DecodeTextFile(const QByteArray& data);
// The lines of a text: carriage returns dropped, split at line feeds, a last empty line dropped.
QStringList gf_TextLines(const QString& text);
