#pragma once

#include "platform/fennix/config/PasswordHash.h"

#include <QByteArray>
#include <QString>

// One user of the program: a name, a password and eight rights (non-zero = granted), which
// callers address as words 2 to 9 (words 0 and 1 being the name and the password).
// The password is never held in the clear: only a PBKDF2-SHA256 hash with a random salt.
class QUser
{
public:
    enum Word {
        WORD_SAVEFILE = 2,
        WORD_DRAWENTITY = 3,
        WORD_PICKMOVE = 4,
        WORD_EDITENTITY = 5,
        WORD_SYSTEMPARAM = 6,
        WORD_PENPARAM = 7,
        WORD_DEVPARAM = 8,
        WORD_MARK = 9,
    };
    static constexpr int kFirstRightWord = WORD_SAVEFILE;
    static constexpr int kLastRightWord = WORD_MARK;
    static constexpr int kRightCount = kLastRightWord - kFirstRightWord + 1;
    static constexpr int kDefaultIterations = TOLVEX_PWD_ITERATIONS;
    static constexpr int kSaltSize = TOLVEX_PWD_SALT_SIZE;
    static constexpr int kHashSize = TOLVEX_PWD_HASH_SIZE;

    QUser();

    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    // Hashes the password with a new random salt. An empty password is hashed too.
    void SetPassword(const QString& password);
    // True when `password` is the user's password: exact and case-sensitive; the hashes are
    // compared in constant time. A user whose password was never set has the empty password.
    bool CheckPassword(const QString& password) const;

    // Rights by word 2..9; another index reads 0 and cannot be set (SetWord returns 0).
    int GetWord(int index) const;
    int SetWord(int index, int value);

    int GetEnSaveFile() const { return m_rights[WORD_SAVEFILE - kFirstRightWord]; }
    int GetEnDrawEntity() const { return m_rights[WORD_DRAWENTITY - kFirstRightWord]; }
    int GetEnPickMove() const { return m_rights[WORD_PICKMOVE - kFirstRightWord]; }
    int GetEnEditEntity() const { return m_rights[WORD_EDITENTITY - kFirstRightWord]; }
    int GetEnSystemParam() const { return m_rights[WORD_SYSTEMPARAM - kFirstRightWord]; }
    int GetEnPenParam() const { return m_rights[WORD_PENPARAM - kFirstRightWord]; }
    int GetEnDevParam() const { return m_rights[WORD_DEVPARAM - kFirstRightWord]; }
    int GetEnMark() const { return m_rights[WORD_MARK - kFirstRightWord]; }
    void SetEnSaveFile(int on) { SetWord(WORD_SAVEFILE, on); }
    void SetEnDrawEntity(int on) { SetWord(WORD_DRAWENTITY, on); }
    void SetEnPickMove(int on) { SetWord(WORD_PICKMOVE, on); }
    void SetEnEditEntity(int on) { SetWord(WORD_EDITENTITY, on); }
    void SetEnSystemParam(int on) { SetWord(WORD_SYSTEMPARAM, on); }
    void SetEnPenParam(int on) { SetWord(WORD_PENPARAM, on); }
    void SetEnDevParam(int on) { SetWord(WORD_DEVPARAM, on); }
    void SetEnMark(int on) { SetWord(WORD_MARK, on); }

    // Administrators cannot be deleted from the user list and may edit it.
    bool IsAdmin() const { return m_admin; }
    void SetAdmin(bool admin) { m_admin = admin; }

    // The stored hash, for the user file. SetPasswordHash returns 0 (and changes nothing) for
    // a salt, hash or iteration count of the wrong size; empty salt and hash mean "empty password".
    QByteArray GetSalt() const { return m_salt; }
    QByteArray GetHash() const { return m_hash; }
    int GetIterations() const { return m_iterations; }
    int SetPasswordHash(const QByteArray& salt, const QByteArray& hash, int iterations);

private:

    QString m_name;
    QByteArray m_salt;
    QByteArray m_hash;
    int m_iterations = 0;
    int m_rights[kRightCount] = {};
    bool m_admin = false;
};
