#pragma once

#include "platform/ui/Dialog.h"

#include <QColor>

class CQStaticBmp;

// Help > About: the product line with the version, the legal notice, the company text and
// picture, and the web-site text of the language file. The web-site text turns red while the
// mouse is over it; a click there opens it when it is an http or https address. The colour and
// the hover state start anew with every opening.
class CDlgAbout : public CDialog
{
    Q_OBJECT
public:
    enum { IDD = 100, IDC_COMPANY_BMP = 3018, IDC_PRODUCT = 1314, IDC_LEGAL = 1316,
           IDC_COMPANY = 3020, IDC_WEBSITE = 3159 };
    static constexpr QRgb LINK_COLOR = 0xff0000ff;       // blue
    static constexpr QRgb LINK_HOVER_COLOR = 0xffff0000; // red, while the mouse is over it

    explicit CDlgAbout(QWidget* parent = nullptr);

    // The product line: "TOLVEX" and the version, or "TOLVEX", a blank and the "TITLE" text.
    static QString GetProductLine();
    // Only these are handed to the desktop: the language file could otherwise start a program.
    static bool IsWebAddress(const QString& text);

    QColor GetLinkColor() const { return m_linkColor; }
    CQStaticBmp* GetCompanyBitmap() const { return m_pCompanyBmp; }

    // Mouse handlers, point in the dialog's coordinates (the texts pass the mouse to the dialog).
    void OnMouseMove(const QPoint& point);
    void OnLButtonUp(const QPoint& point);

protected:
    bool OnInitDialog() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The web-site text in the link colour.
    void OnCtlColor();

    QColor m_linkColor = QColor::fromRgb(LINK_COLOR);
    bool m_bLinkHover = false;
    CQStaticBmp* m_pCompanyBmp = nullptr;
    QLabel* m_pWebSite = nullptr;
};
