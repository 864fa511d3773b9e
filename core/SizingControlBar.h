#pragma once

#include <QDockWidget>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QMainWindow;

// A docking panel of the main frame over a dock widget: docked on any side it keeps a width (or
// height) that the operator drags, several on one side share the side's length, floating it keeps
// its own size. It keeps separate sizes for docking at the top or bottom, at the left or right and
// for floating, never below their minimums, and stores them in the program's profile under
// "<profile>-SCBar-<bar id>". The dock layout itself (rows, edge drags, floating) is the dock
// widget's.
//
// A derived panel makes its content in OnCreate and hands it over with setWidget: the one child
// fills the bar (SIZING_FIT_CHILD).
//
// Sizes: docked, the bar's width and height are those of m_sizeVert (left or right) or m_sizeHorz
// (top or bottom), applied through the frame's dock layout whenever the bar is shown or docked
// anew; the operator's resizing flows back into the member of the current place, so that
// StoreSizes keeps it. Bars that share a column (or row) keep the split the operator gives them
// when the column's length changes (a taller window, a bar beside them): their lengths keep
// their proportions then, and only a change within the same length is taken as the operator's.
// A bar shown or docked again in a column takes back its own length from the bars that filled
// the column without it.
// Floating, the window takes m_sizeFloat, and at least what its content asks to be shown whole
// (WholeContentSize), within the screen.
// The minimum of the current place holds throughout. A closing request to the bar (a key such as Escape in a panel inside it) is
// refused: only the close button or the frame hides it.
class CSizingControlBar : public QDockWidget
{
    Q_OBJECT

public:
    enum SizingStyle : unsigned {
        SIZING_EDGE_LEFT = 0x01,    // the four edge bits are the bar's own: never set from outside
        SIZING_EDGE_RIGHT = 0x02,
        SIZING_EDGE_TOP = 0x04,
        SIZING_EDGE_BOTTOM = 0x08,
        SIZING_SHOW_EDGES = 0x10,   // sizing edges are shown
        SIZING_FIT_CHILD = 0x20,    // the content fills the bar
        SIZING_EDGES = 0x0F,
    };

    CSizingControlBar();
    ~CSizingControlBar() override;

    // Makes the bar a child of the frame with the title and bar id (its object name is the id in
    // decimal); the bar-style part of style is kept (GetBarStyle). Calls OnCreate; false when
    // that fails.
    virtual bool CreateBar(const QString& title, QMainWindow* parent, unsigned barId, unsigned style);
    // The same, with all three sizes set to size first.
    virtual bool CreateWithSize(const QString& title, QMainWindow* parent, QSize size, bool unused,
                                unsigned barId, unsigned style);
    // The six sizes from and to the profile; a missing value keeps the current one, and every
    // value read is raised to its minimum.
    virtual void RestoreSizes(const QString& profile);
    virtual void StoreSizes(const QString& profile);
    // Every sizing bar of the frame.
    static void RestoreAllBarSizes(QMainWindow* frame, const QString& profile);
    static void StoreAllBarSizes(QMainWindow* frame, const QString& profile);

    // The style word; setting it clears the four edge bits.
    unsigned GetSizingStyle() const { return m_dwSizingStyle; }
    void SetSizingStyle(unsigned style) { m_dwSizingStyle = style & ~unsigned(SIZING_EDGES); }
    unsigned GetBarStyle() const { return m_dwBarStyle; }
    void SetBarStyle(unsigned style) { m_dwBarStyle = style; }
    unsigned GetBarId() const { return m_nBarId; }

    // Gives the bar the size of its current place now (docked: through the frame's layout).
    void ApplySize();

    bool IsDockedHorz() const;
    bool IsDockedVert() const;
    bool IsFloatingBar() const;

    // The profile file (INI) the sizes go to; the shell sets it once, beside its recent files.
    static void SetProfilePath(const QString& path);
    static QString GetProfilePath();

    QSize m_sizeHorz{180, 180};      // docked top or bottom
    QSize m_sizeVert{180, 80};       // docked left or right
    QSize m_sizeFloat{175, 180};     // floating
    QSize m_sizeHorzMin{180, 32};
    QSize m_sizeVertMin{180, 32};
    QSize m_sizeFloatMin{175, 32};

protected:
    // The creation handler of a derived bar: makes its content; 0, or -1 to fail the creation.
    virtual int OnCreate() { return 0; }
    // The size that shows the content whole, however much of it scrolls when docked: a floated
    // bar opens at least this large.
    virtual QSize WholeContentSize() const;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    unsigned m_dwSizingStyle = 0;
    unsigned m_dwBarStyle = 0;
    unsigned m_nBarId = 0;

private:
    void OnPlaceChanged();
    void QueueApply();
    // This bar and the visible docked sizing bars of its column (docked left or right) or row,
    // in the frame's order.
    std::vector<CSizingControlBar*> LineBars();
    // Where a floated bar opens for the size kept: large enough for its content, on the screen.
    QRect FloatingPlace(QSize size) const;
    // The lengths along the line for its bars, in their order, as this bar is placed in it.
    QList<int> LineLengths(const std::vector<CSizingControlBar*>& line, bool together);
    // Once the layout has settled: takes the line's split as the operator's, or gives it back
    // its proportions when the line's length changed.
    void QueueLineCheck();
    void CheckLine();
    // A line whose bars' minimum lengths do not fit the room the frame can give it (its size,
    // at most the screen's) is split: the bars from the first that does not fit go to a line
    // of their own beside it. True when it split.
    bool SplitShortLine(QMainWindow* frame);
    // The size member of the current place, null while the bar is not placed in a frame.
    QSize* CurrentSize();
    const QSize* CurrentMin() const;

    bool m_bApplyPending = false;
    // Set once a size was applied since the bar was last shown: resizes before that are the
    // layout's first guess, not the operator's.
    bool m_bApplied = false;
    bool m_bLineCheckPending = false;
    // The length of the line when its split was last taken; -1: none taken yet.
    int m_nLineLength = -1;
    int m_nLineCount = 0;   // bars in the line at its last check
};
