#include "platform/fennix/config/QUser.h"

#include "platform/fennix/config/PasswordHash.h"

QUser::QUser() = default;

void QUser::SetPassword(const QString& password)
{
    m_salt = gf_NewPasswordSalt();
    m_iterations = kDefaultIterations;
    m_hash = gf_DerivePasswordKey(password, m_salt, m_iterations);
}

bool QUser::CheckPassword(const QString& password) const
{
    if (m_hash.isEmpty())
        return password.isEmpty();
    return gf_MatchPasswordKey(password, m_salt, m_iterations, m_hash);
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
        || iterations > TOLVEX_PWD_MAX_ITERATIONS)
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
