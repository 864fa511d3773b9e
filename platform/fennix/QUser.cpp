#include "platform/fennix/QUser.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

QUser::QUser() = default;

QByteArray QUser::derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kHashSize);
}

void QUser::SetPassword(const QString& password)
{
    QByteArray salt(kSaltSize, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltSize / int(sizeof(quint32)));
    m_salt = salt;
    m_iterations = kDefaultIterations;
    m_hash = derive(password, m_salt, m_iterations);
}

bool QUser::CheckPassword(const QString& password) const
{
    if (m_hash.isEmpty())
        return password.isEmpty();
    const QByteArray typed = derive(password, m_salt, m_iterations);
    if (typed.size() != m_hash.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < typed.size(); ++i)
        diff |= static_cast<unsigned char>(typed[i] ^ m_hash[i]);
    return diff == 0;
}

int QUser::SetPasswordHash(const QByteArray& salt, const QByteArray& hash, int iterations)
{
    if (salt.isEmpty() && hash.isEmpty()) {
        m_salt.clear();
        m_hash.clear();
        m_iterations = 0;
        return 1;
    }
    if (salt.size() != kSaltSize || hash.size() != kHashSize || iterations < 1
        || iterations > kMaxIterations)
        return 0;
    m_salt = salt;
    m_hash = hash;
    m_iterations = iterations;
    return 1;
}

int QUser::GetWord(int index) const
{
    if (index < kFirstRightWord || index > kLastRightWord)
        return 0;
    return m_rights[index - kFirstRightWord];
}

int QUser::SetWord(int index, int value)
{
    if (index < kFirstRightWord || index > kLastRightWord)
        return 0;
    m_rights[index - kFirstRightWord] = value;
    return 1;
}
