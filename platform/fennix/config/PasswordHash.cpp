#include "platform/fennix/config/PasswordHash.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

QByteArray gf_NewPasswordSalt()
{
    QByteArray salt(TOLVEX_PWD_SALT_SIZE, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          TOLVEX_PWD_SALT_SIZE / int(sizeof(quint32)));
    return salt;
}

// The crypto library's PBKDF2 keeps the key's pads hashed once, not at every round: the same
// bytes in a sixth of the time, which every login and every first start waits for.
QByteArray gf_DerivePasswordKey(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(TOLVEX_PWD_HASH_SIZE, Qt::Uninitialized);
    if (iterations < 1
        || PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                             int(salt.size()), iterations, EVP_sha256(), int(key.size()),
                             reinterpret_cast<unsigned char*>(key.data()))
               != 1)
        return {};
    return key;
}

bool gf_MatchPasswordKey(const QString& typed, const QByteArray& salt, int iterations,
                         const QByteArray& key)
{
    const QByteArray k = gf_DerivePasswordKey(typed, salt, iterations);
    if (k.size() != key.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < k.size(); ++i)
        diff |= static_cast<unsigned char>(k[i] ^ key[i]);
    return diff == 0;
}
