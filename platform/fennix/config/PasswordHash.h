#pragma once

// Passwords are kept only as a PBKDF2-SHA256 key of the password and a random salt.

#include <QByteArray>
#include <QString>

constexpr int TOLVEX_PWD_SALT_SIZE = 16;
constexpr int TOLVEX_PWD_HASH_SIZE = 32;
constexpr int TOLVEX_PWD_ITERATIONS = 100000;
// The most a stored hash may ask for: every hash we write uses TOLVEX_PWD_ITERATIONS, and one
// check must stay short, so a file asking for more is damaged (a login would take minutes).
constexpr int TOLVEX_PWD_MAX_ITERATIONS = TOLVEX_PWD_ITERATIONS;

// A new random salt of TOLVEX_PWD_SALT_SIZE bytes.
QByteArray gf_NewPasswordSalt();
// The key of the password (its UTF-8 bytes) with the salt.
QByteArray gf_DerivePasswordKey(const QString& password, const QByteArray& salt, int iterations);
// True when the typed password gives the stored key; the comparison takes the same time
// whichever byte differs.
bool gf_MatchPasswordKey(const QString& typed, const QByteArray& salt, int iterations,
                         const QByteArray& key);
