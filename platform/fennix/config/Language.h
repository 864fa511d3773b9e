#pragma once

#include <QString>

// The language lookup. A language file is an INI file in the language folder with a section
// [TOLVEX] (DESCRIBABLE: display name, LANGUAGE: "CHINESE_SIMPLIFIED", "CHINESE_TRADITIONAL" or
// anything else for English) and the texts under their keys in the section [STRING]. Keys are
// matched case-insensitively; the two characters '\' 'n' in a text stand for a line feed.

// Loads the language file named by the registered configuration record (its language file:
// a name in the language folder or a full path). Without a record, with "DEFENGLISH", or when
// the file is missing or not a language file, English is in force: the texts of "English.ini"
// in the language folder when it is there, the built-in English texts for what it lacks.
// Returns non-zero when the named language file was loaded, 0 when English is in force.
int gf_InitLanguage();

// The current language's text for the key; the English default when the language has none
// (or an empty one).
QString gf_Str(const QString& key, const QString& english);

// Non-zero when the file (a name in the language folder or a full path) is a language file.
int gf_IsValidLangFile(const QString& file);

// Name of the configuration's current length unit: "mm" or "inch", in the current language.
QString gf_GetUnitStr();

// Replaces every '\' 'n' by a line feed.
QString gf_ExpandLineFeeds(const QString& text);
