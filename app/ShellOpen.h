#pragma once

// Hands a file or a web address to the desktop, which opens it with the program the operator
// chose for it. Every such open of the program goes through here, so a test can put a recorder
// in place of the desktop.

#include <QUrl>

#include <functional>

class CShellOpen
{
public:
    using Handler = std::function<bool(const QUrl&)>;

    // False when the desktop could not open it.
    static bool Open(const QUrl& url);
    // Takes the place of the desktop; an empty handler gives the desktop back.
    static void SetHandler(Handler handler);
};
