#pragma once

// One network-marking client's connection, on the thread's event loop.
//
// Receiving: the bytes are kept in a buffer and read as 16-byte commands
// (code 0xB001, value, extra, check = code + value + extra, 32-bit little-endian, the sum wraps).
// Each valid command is noticed in order (NETMARK_COMMAND, value); where no valid command starts,
// one byte is skipped at a time up to the next valid one. At most 15 bytes wait for more, and the
// socket reads at most READ_BUFFER bytes ahead, so a sender cannot make the buffer grow.
//
// Sending a file: 1552-byte frames, a start frame (0xA001, transfer number, length, 0), data frames
// (0xA002, number, n <= 1024, offset) and an end frame (0xA003, number, the last frame's length
// field, 0); reserved and unused bytes are zero. The transfer number is process-wide and grows by
// one per file.

#include <QByteArray>
#include <QObject>

class CNetMarkListenSocket;
class QIODevice;
class QTcpSocket;

class CNetMarkSocket : public QObject
{
    Q_OBJECT
public:
    static constexpr int COMMAND_SIZE = 16;
    static constexpr qint32 COMMAND_CODE = 0xB001;
    static constexpr int FRAME_SIZE = 1552;
    static constexpr int FRAME_DATA = 528;     // offset of the data area
    static constexpr int FRAME_DATA_MAX = 1024;
    static constexpr qint32 FRAME_START = 0xA001;
    static constexpr qint32 FRAME_BLOCK = 0xA002;
    static constexpr qint32 FRAME_END = 0xA003;
    static constexpr qint64 READ_BUFFER = 64 * 1024;
    // SendFile waits while more than this many frames are unsent.
    static constexpr int MAX_UNSENT_FRAMES = 64;

    // Takes the socket (accepted by the owner's server); owner is not owned.
    CNetMarkSocket(CNetMarkListenSocket* owner, QTcpSocket* socket);
    ~CNetMarkSocket() override;

    // Queues the bytes; false when data is null, length < 0 or the socket refuses them.
    bool SendData(const char* data, qint64 length);
    // Sends the whole file in frames, waiting (and letting events through) while more than
    // MAX_UNSENT_FRAMES are unsent. False when a frame cannot be sent, the connection ends or
    // nothing more is sent for the stall time (30 s).
    bool SendFile(QIODevice& file);
    void SetStallTimeout(int ms) { m_nStallMs = ms; }

    // Takes the valid commands at the start of buf, skipping bytes that start none; calls
    // take(value) for each, in order, and stops early when take returns false. What remains
    // (at most 15 bytes, unless stopped) stays in buf.
    template <class F>
    static void ScanCommands(QByteArray& buf, F take)
    {
        qsizetype at = 0;
        while (buf.size() - at >= COMMAND_SIZE) {
            qint32 value = 0;
            if (!ReadCommand(buf.constData() + at, &value)) {
                ++at;
                continue;
            }
            at += COMMAND_SIZE;
            if (!take(value))
                break;
        }
        buf.remove(0, at);
    }
    // True when the 16 bytes at p form a valid command; its value in *value.
    static bool ReadCommand(const char* p, qint32* value);
    // Builds one frame: zeros, the four header fields and up to 1024 data bytes.
    static QByteArray BuildFrame(qint32 type, qint32 number, qint32 length, qint32 offset,
                                 const char* data = nullptr, int n = 0);

    QTcpSocket* GetSocket() const { return m_pSocket; }
    CNetMarkListenSocket* GetOwner() const { return m_pOwner; }
    // The owner lets go of a socket it removes: no more notices, the connection is closed.
    void Detach();
    // True while one of its own handlers or SendFile runs: it may then only be deleted later.
    bool IsBusy() const { return m_nBusy > 0; }

    void OnReceive();
    void OnClose();

private:
    bool SendFrame(const QByteArray& frame);
    bool WaitForRoom();

    CNetMarkListenSocket* m_pOwner;
    QTcpSocket* m_pSocket;   // owned (a child)
    QByteArray m_buf;
    int m_nStallMs = 30000;
    int m_nBusy = 0;

    static int s_nTransfer;
};
