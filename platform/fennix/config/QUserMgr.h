#pragma once

#include <QList>
#include <QString>

class QUser;

// The users of the program, in list order, and the current user. Owns its users.
class QUserMgr
{
public:
    QUserMgr();
    ~QUserMgr();
    QUserMgr(const QUserMgr&) = delete;
    QUserMgr& operator=(const QUserMgr&) = delete;

    int Count() const;
    QUser* GetUser(int index) const;              // null outside 0..Count()-1
    QUser* GetCurUser() const;                    // null when there is none
    int SetCurUser(QUser* user);                  // a user of this list or null; 0 for any other
    QUser* FindUser(const QString& name) const;   // exact name; null when none
    int AddUser(QUser* user);                     // takes ownership; 0 for null or a user already held
    QUser* RemoveUser(int index);                 // gives the user back; null outside the list
    void RemoveAll();

    // True when the current user is an administrator.
    bool IsAdmin() const;
    // The first administrator while no administrator has a password (nobody could administer
    // the users with login on); null when one has a password or there is no administrator.
    QUser* AdminWithoutPassword() const;

    // The login check: when `password` is the password of user `index` (exact, case-sensitive),
    // that user becomes current and 1 is returned. A user whose password is empty cannot log in.
    int Login(int index, const QString& password);

    // The default user set: one administrator with every right and the given password.
    void SetDefault(const QString& password);

    // Reads a user file, replacing the list; the current user becomes the first administrator
    // (else the first user). Returns 0, leaving the list as it was, when the file is missing or
    // unreadable; a file that exists but is damaged is renamed aside (suffix ".bad") first.
    int ReadFile(const QString& path);
    // Writes the list atomically. Returns 0 on failure, leaving the old file whole.
    int SaveFile(const QString& path) const;

private:
    QList<QUser*> m_users;
    QUser* m_cur = nullptr;
};

// Name of the default administrator.
extern const char* const TOLVEX_ADMIN_USER_NAME;

// The user file: work directory + "user.dat".
QString gf_GetUserParamFileName();

// Reads the user file into the registered user manager. When it cannot be read (0 is returned),
// the manager holds the default user set, whose administrator password is the setting
// [USER] DEFAULTPASSWORD of work directory + "custom.ini" (empty when not set), so that a
// following gf_SaveUserParamFile writes the default user file.
int gf_ReadUserParamFile();
// Writes the registered user manager's users to the user file. 0 on failure or without a manager.
int gf_SaveUserParamFile();
// Name of the current user; empty when there is none.
QString gf_GetCurUserName();
// Why a user without a password cannot log in (the login's words), with the user's name.
QString gf_NoPasswordText(const QString& name);

// Whether the current user holds the right of word (QUser::WORD_SAVEFILE ... WORD_MARK), the one
// rule for every caller. Without a registered user manager nothing is restricted: the program
// always registers one at start, so only a host that keeps no users has none. With one, rights
// are the current user's: nobody current holds none.
bool gf_HasRight(int word);
