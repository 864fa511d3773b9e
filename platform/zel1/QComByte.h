#pragma once

// A serial port for devices that answer a request with bytes (the height sensor): connect by
// port number or name, send a request, wait for the answer (up to a terminator when asked to)
// and fetch it. All calls return non-zero on success; nothing throws.

#include <QByteArray>
#include <QSerialPort>
#include <QString>

class CQComByte
{
public:
    CQComByte();
    virtual ~CQComByte();

    // Port number n (COMn) is /dev/ttyS<n-1>; a name set with SetPortName wins. 0 = no port.
    quint8 m_nPort = 0;
    qint32 m_nBaud = 9600;
    QSerialPort::DataBits m_dataBits = QSerialPort::Data8;
    QSerialPort::StopBits m_stopBits = QSerialPort::OneStop;
    QSerialPort::Parity m_parity = QSerialPort::NoParity;
    char m_cTerminator = '\n';
    int m_bEndAtTerminator = 0;   // answer ends at the terminator, else at the first bytes
    int m_nTimeoutMs = 1000;

    void SetPortName(const QString& name) { m_strPortName = name; }
    QString GetPortName() const;
    int Connect();
    void Disconnect();
    int IsConnected() const { return m_port.isOpen(); }
    // Sends size bytes of data (earlier unread input and an earlier request still waiting to go
    // out are dropped). retries bounds the tries: a write the port refused is tried again, a
    // request it took is waited for up to the time-out each try and never sent twice. Non-zero
    // once the request has gone out; on 0 a request the port took may still go out later.
    int Ask(const char* data, int size, int retries = 1);
    // Non-zero when an answer came within the time-out.
    int WaitForAnswer();
    // Copies at most maxSize bytes of the answer; length gets the count.
    int GetAnswer(char* buffer, int maxSize, int& length);

private:
    QSerialPort m_port;
    QString m_strPortName;
    QByteArray m_answer;
};
