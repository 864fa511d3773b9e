#pragma once

// The running program's door for a second start: a local socket in the user's runtime folder
// (owner-only), named after the work directory, so that `Tolvex2 --command 3253` started again
// hands its command to the program already running there, which runs it as a command sent to its
// main window (dropped while its item is disabled).
//
// A command runs only while the main window could take it from the operator: one that arrives
// while a marking run or a modal window holds the program (their event loops serve the socket
// too) waits, in the order received, until the program is free again, and never runs inside them.
// At most MAX_PENDING commands wait; more are dropped.
//
// On the socket one line is taken: "COMMAND <id>\n" with an id of AcceptsCommand. A peer of
// another user, a longer or other line, or a line that does not come within a short time closes
// the connection and runs nothing. Nothing is answered.

#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QLocalServer;
class QLocalSocket;
class QTimer;

class CCommandChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr int MAX_PENDING = 8;

    // run: what a command that arrived does (the main window's command routing). canRun: whether
    // the program can take a command now (none given: always); asked right before each run.
    explicit CCommandChannel(std::function<void(int)> run, std::function<bool()> canRun = nullptr,
                             QObject* parent = nullptr);
    ~CCommandChannel() override;

    // Listens on the work directory's socket (a stale one from a program that ended is replaced:
    // the caller holds the instance lock). False when it cannot.
    bool Listen();

    // The socket of the work directory, in the user's runtime folder; empty without such a folder.
    static QString ServerName();
    // The commands another program may send: the position files (3252, 3253).
    static bool AcceptsCommand(int id);
    // Hands id to the program listening on ServerName(); false when none takes the connection or
    // id is not accepted.
    static bool Send(int id);

    // The command of one received line; 0 when the line is not a command.
    static int ParseLine(const QByteArray& line);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    // Runs the waiting commands while the program can take them; asks again later when it cannot.
    void RunPending();

    std::function<void(int)> m_run;
    std::function<bool()> m_canRun;
    QLocalServer* m_pServer = nullptr;
    std::deque<int> m_pending;
    QTimer* m_pRetry = nullptr;
};
