#pragma once

// What the mark bar's board keeper needs of its bar: a message box, and the bar's refresh after
// the board changed under it. The mark bar implements it.

#include <QString>

class CMarkBarBoardClient
{
public:
    virtual ~CMarkBarBoardClient() = default;

    // An OK message box with the language text of key (text when the language has none).
    virtual int Message(const QString& key, const QString& text) = 0;
    // An arrival opened a board: the power output starts off and the bar shows the new board.
    virtual void BoardArrived() = 0;
    // The open board went away (the object stays until a board arrives): power off, bar refreshed.
    virtual void BoardRemoved() = 0;
    // An arrival found no usable board: the commands follow.
    virtual void UpdateControls() = 0;
};
