#pragma once

// The three-by-three grid of position-datum boxes: each box stands for the point of a box at its
// place (index 0 lower left, 1 bottom centre, 2 lower right, 3 right centre, 4 upper right,
// 5 top centre, 6 upper left, 7 left centre, 8 centre). Boxes 1130 to 1137 stand for 0 to 7 and
// the centre radio button 1128 for 8 (and any index above 7). Exactly one box is ticked at any
// time: a click chooses its index, a click on the ticked one leaves it ticked.

#include <QWidget>

class CCtrlHost;

class CDatumGrid : public QWidget
{
    Q_OBJECT

public:
    enum { IDC_DATUM0 = 1130, IDC_CENTRE = 1128 };

    // The nine boxes are bound to their ids in host.
    CDatumGrid(CCtrlHost* host, QWidget* parent);

    static int IdOfIndex(int index) { return index >= 0 && index < 8 ? IDC_DATUM0 + index : IDC_CENTRE; }

    int GetIndex() const { return m_nIndex; }
    // Ticks the box of index (values outside 0..8 tick the centre) and sends nothing.
    void SetIndex(int index);
    // Draws a frame through the boxes behind them: the outline of the box whose points they are.
    void SetFrameThrough(bool on);
    bool HasFrameThrough() const { return m_bFrame; }

signals:
    // The operator clicked a box (also the one ticked already).
    void IndexChosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateChecks();

    CCtrlHost* m_pHost;
    int m_nIndex = 0;
    bool m_bFrame = false;
};
