#pragma once

// The page setup: margins, the picture's position (eleven positions, X and Y offsets from the
// left and top margins, dragging on the sheet) and its scale factors (1 is the natural size),
// over a preview of the sheet. Lengths in mm from the paper's top-left corner, y downwards.
// The print dialog keeps one for its lifetime, so the values persist between openings.

#include "platform/gometa/Box2d.h"
#include "platform/ui/Dialog.h"

class CPagePreviewWnd;
class QPageLayout;

class CDlgPageSetup : public CDialog
{
    Q_OBJECT

public:
    enum { IDD = 2049 };
    enum Ctrl {
        IDC_MARGIN_GROUP = 1489,
        IDC_MARGINLEFT_LABEL = 5005, IDC_MARGINLEFT = 1498, IDC_SPINLEFT = 1491, IDC_UNITLEFT = 1251,
        IDC_MARGINRIGHT_LABEL = 5007, IDC_MARGINRIGHT = 1495, IDC_SPINRIGHT = 1499, IDC_UNITRIGHT = 1252,
        IDC_MARGINTOP_LABEL = 1310, IDC_MARGINTOP = 1496, IDC_SPINTOP = 1500, IDC_UNITTOP = 1253,
        IDC_MARGINBOTTOM_LABEL = 1306, IDC_MARGINBOTTOM = 1497, IDC_SPINBOTTOM = 1501, IDC_UNITBOTTOM = 1254,
        IDC_POSITION_GROUP = 1216,
        IDC_POSITION = 1502,
        IDC_X_LABEL = 1506, IDC_X = 1503, IDC_UNITX = 1255,
        IDC_Y_LABEL = 1507, IDC_Y = 1505, IDC_UNITY = 1256,
        IDC_SCALEX_LABEL = 1508, IDC_SCALEX = 1510,
        IDC_SCALEY_LABEL = 1509, IDC_SCALEY = 1511,
        IDC_PREVIEW = 1007,
    };
    // Indexes of the position list.
    enum Position {
        POS_CENTER = 0, POS_CENTER_UP, POS_CENTER_LEFT, POS_CENTER_RIGHT, POS_CENTER_DOWN,
        POS_LEFT_UP, POS_RIGHT_UP, POS_LEFT_DOWN, POS_RIGHT_DOWN,
        POS_FILL = 9,     // the picture fills the area inside the margins
        POS_RANDOM = 10,  // free placement: the offsets stay
        POS_COUNT = 11,
    };

    explicit CDlgPageSetup(QWidget* parent = nullptr);

    // The paper from the printer's page layout in mm, orientation included.
    void SetPageLayout(const QPageLayout& layout);
    void SetPaperSize(double width, double height);
    void SetPicture(const QImage& picture);
    // (margin left + X, margin top + Y) to that plus the natural size times the scales.
    void GetPlacedBox(Box2d& box) const;
    // Sets X and Y for a position; fill also sets the scales; random and above change nothing.
    void ApplyPosition(int index);
    CPagePreviewWnd* GetPreview() const { return m_pPreview; }

    double m_dNaturalWidth = 1.0, m_dNaturalHeight = 1.0;
    int m_nPosition = POS_LEFT_UP;
    double m_dX = 0.0, m_dY = 0.0;
    double m_dMarginLeft = 10.0, m_dMarginRight = 10.0, m_dMarginTop = 10.0, m_dMarginBottom = 10.0;
    double m_dScaleX = 1.0, m_dScaleY = 1.0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void OnMarginChanged(int id);
    void OnOffsetChanged();
    void OnScaleChanged(int id);
    void OnSpin(int spinId, int delta);
    void OnPositionChosen();
    void OnDrag(QPoint corner, bool last);
    void ShowOffsets();
    // Writes the fields into the controls without reacting to the change notifications.
    void Refresh();

    CPagePreviewWnd* m_pPreview;
    bool m_bExchanging = false;
    bool m_bMoved = false;
};
