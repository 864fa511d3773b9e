#pragma once

// The power map of a bitmap (template 15035): the grey-to-power table, 256 levels, shown in
// percent beside the bitmap's picture. Row g is the level for darkness g (255 - the pixel's grey
// level), so a click on the picture selects the row of that pixel. Reset spreads a ramp from the
// minimum to the maximum power over the darkness range the picture uses; Set min and Set max
// change the ends and reset; Modify sets the selected rows and keeps the table non-decreasing.
// The caller sets m_pImage (may be null) and m_greyTable, runs it and reads the table after IDOK.
//
// m_nMinGrey and m_nMaxGrey are the darkness range of the picture, the rows Reset ramps over.
//
// Without a picture nothing is drawn, the range is 0 .. 255 and clicks do nothing; before the
// picture was first drawn clicks do nothing either.

#include "platform/ui/Dialog.h"

#include <QRect>

class CDIB;
class QFrame;
class QTableWidget;

class CDlgBmpPowerMap : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 15035;
    enum Ctrl { IDC_RESET = 17013, IDC_SETMIN = 3383, IDC_SETMAX = 3384, IDC_MODIFY = 3152, IDC_LIST = 3385,
                IDC_IMAGE = 3013 };

    explicit CDlgBmpPowerMap(QWidget* parent = nullptr);

    const CDIB* m_pImage = nullptr;
    int m_nMinGrey = 0;
    int m_nMaxGrey = 255;
    double m_dMinPower = 0.0;
    double m_dMaxPower = 100.0;
    unsigned char m_greyTable[256];

    void OnReset();
    void OnSetMin();
    void OnSetMax();
    void OnModify();
    // A point of the picture frame to a pixel; false before the picture was drawn or without one.
    bool PixelFromPoint(const QPoint& p, int& px, int& py) const;
    void OnMouseMove(const QPoint& p);
    void OnLButtonDown(const QPoint& p);
    // Where the picture is drawn in a frame rectangle r.
    static QRect ImageRect(const QRect& r, const QSize& image);
    QTableWidget* GetList() const { return m_pList; }
    QRect GetImageRect() const { return m_rcImage; }

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateList();
    void DrawImage();
    QString PercentText(int row) const;

    QFrame* m_pFrame = nullptr;
    QTableWidget* m_pList = nullptr;
    QRect m_rcImage;
};
