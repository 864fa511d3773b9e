#pragma once

// The mark bar's board from start-up to shut-down. At most one board is open, and while it is
// (and has not been unplugged) it is also the process's current board (gf_GetZelDev). Start-up
// opens the driver and the first board found, with its saved configuration or, when there is
// none or it is damaged, the defaults (in the configuration's unit) saved in its place; a
// damaged file is set aside first. Over USB a removal keeps the board object until a board
// arrives; an arrival while a run holds the board waits until the bar says the run ended; each
// change is logged to "Usb.log". Shut-down parks the head, switches the board's outputs off and
// saves its configuration. The bar owns one keeper, answers through CMarkBarBoardClient and
// calls Close() before it goes.

#include <QString>
#include <QStringList>

class CMarkBarBoardClient;
class CZelDev;

class CMarkBarBoard
{
public:
    enum OpenResult {
        OPEN_BOARD = 0,        // a board is open and current
        OPEN_NONE = 1,         // no board: the bar works without one
        OPEN_BADVERSION = 2,   // the board found has the wrong hardware version and was let go
    };
    // How long shut-down waits for the head to reach the centre.
    static constexpr int CENTRE_WAIT_MS = 3000;

    explicit CMarkBarBoard(CMarkBarBoardClient& client);
    // A head on a Z axis (the Z bar): the board configuration is applied with InitZel (1, 1),
    // start-up keeps the pen-panel switch, an arrival leaves the red pointer alone, and fibre
    // model 1 opens and closes the master oscillator around the red pointer.
    void SetZHead(bool on) { m_bZHead = on; }
    // The argument InitZel gets (both of its arguments).
    int GetInitArg() const { return m_bZHead ? 1 : 0; }
    CMarkBarBoard(const CMarkBarBoard&) = delete;
    CMarkBarBoard& operator=(const CMarkBarBoard&) = delete;

    // Start-up; the failures have shown their messages.
    OpenResult Open();
    // Sets up the dynamic focus when the board's configuration asks for it; true when it runs.
    bool InitDynFocus();
    // Shut-down; appends the path of a board configuration it could not save to unsaved.
    // Nothing without an open board.
    void Close(QStringList& unsaved);

    // Hot-plug. busy: a run holds the board, so the arrival stays pending.
    int OnArrived(bool busy);
    int OnRemoved();
    bool IsArrivalPending() const { return m_bArrivalPending; }

    // Parks the head at the field's centre: 0, a board code, or 4 (time-out) when the board
    // still works after waitMs.
    int JumpToCentre(int waitMs = CENTRE_WAIT_MS);
    // The red pointer on or off; prepare readies the laser source for marking when it goes off.
    void SetRedPointer(int on, int prepare);
    // Empty without a board.
    QString GetZelCfgPath() const;
    CZelDev* GetZelDev() const { return m_pZelDev; }

private:
    // Opens the first found board (deleting the others); false (after its message) when none.
    // takeAfterError: a search that reported an error but found boards still takes the first.
    bool FindBoard(bool& versionError, bool takeAfterError);
    void LoadBoardCfg();

    CMarkBarBoardClient& m_client;
    CZelDev* m_pZelDev = nullptr;
    bool m_bArrivalPending = false;
    bool m_bZHead = false;
};

// One line "hh:mm:ss text" (hours, minutes, seconds space-padded) appended to "Usb.log" in the
// work directory, as UTF-16 with CR LF and no byte-order mark.
void WriteUsbLog(const QString& text);
