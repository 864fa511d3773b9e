#pragma once

// The window that hears the network-mark sockets. Every notice is OnNetMarkNotify
// (WM_NETMARKNOTIFY, wParam, lParam), delivered synchronously on the sockets' thread:
//   wParam 1: a client was accepted and listed, lParam the new CNetMarkSocket*;
//   wParam 2: a client closed its connection, lParam its CNetMarkSocket* (still listed);
//   wParam 3: a valid command arrived, lParam its value (a signed 32-bit number).
// A receiver may call CNetMarkListenSocket::CloseClient inside a notice; the socket is then
// deleted after the handler, never under it.

#include <QtGlobal>

constexpr unsigned WM_NETMARKNOTIFY = 2024;   // WM_USER + 1000

enum NetMarkNotice {
    NETMARK_ACCEPTED = 1,
    NETMARK_CLOSED = 2,
    NETMARK_COMMAND = 3,
};

class CNetMarkNotifyWnd
{
public:
    virtual ~CNetMarkNotifyWnd() = default;
    virtual int OnNetMarkNotify(unsigned msg, quintptr wParam, qintptr lParam) = 0;
};
