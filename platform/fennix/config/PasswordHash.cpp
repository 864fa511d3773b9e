#include "platform/fennix/config/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

QByteArray gf_NewPasswordSalt()
{
    QByteArray salt(TOLVEX_PWD_SALT_SIZE, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          TOLVEX_PWD_SALT_SIZE / int(sizeof(quint32)));
    return salt;
}

QByteArray gf_DerivePasswordKey(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, TOLVEX_PWD_HASH_SIZE);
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
