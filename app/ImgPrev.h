#pragma once

// The thumbnail window of the image-library dialog: nine images, three by three, from the
// first visible image (1, 4, 7 ...; 0 when nothing is shown). A click selects an image and
// arms a drag; the drag keeps the mouse grab, and a release while the pointer was last seen
// over the active drawing window inserts the selected image at that point. Nothing is cached:
// each paint reads the shown directory entries from the library file.

#include "app/ImgLibInsert.h"

#include <QWidget>

class CDlgImgLib;

class CImgPrev : public QWidget
{
    Q_OBJECT

public:
    explicit CImgPrev(CDlgImgLib* dlg, QWidget* parent = nullptr);

    void SetLibPath(const QString& path) { m_strPath = path; }
    QString GetLibPath() const { return m_strPath; }
    void SetImageCount(int n) { m_nCount = n; }
    int GetImageCount() const { return m_nCount; }
    // n <= 0: 0; else the first image of the row that holds min(n, count), at least 1.
    void SetFirstImage(int n);
    int GetFirstImage() const { return m_nFirst; }
    void SetSelected(int k) { m_nSel = k; }
    int GetSelected() const { return m_nSel; }

    ImgExportOptions m_opt;

    // Repaints and sets the parent's Del Image from the selection.
    void Invalidate();
    // The cell (1 to 9) under a client point, 0 outside the cells.
    int CellAt(const QPoint& p) const;
    QRect CellRect(int cell) const;
    // "name Width: w Height: h" of the image in a cell; empty for a cell without one.
    QString GetCellTip(int cell) const;
    bool IsDropAllowed() const { return m_bDrop; }
    bool IsDragArmed() const { return m_bArmed; }

    // The handlers, called by the Qt events and by tests.
    void OnLButtonDown(const QPoint& point);
    void OnMouseMove(Qt::MouseButtons buttons, const QPoint& point);
    void OnLButtonUp(const QPoint& point);
    void OnMouseWheel(int delta);
    // Inserts image k at a screen point of the active drawing window.
    int InsertImage(int k, const QPoint& global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    int CellW() const { return int(80.0 * width() / 240.0); }
    int CellH() const { return int(80.0 * height() / 240.0); }
    void UpdateDelImage();

    CDlgImgLib* m_pDlg;
    QString m_strPath;
    int m_nSel = -1;
    int m_nFirst = 0;
    int m_nCount = 0;
    bool m_bDrop = false;
    bool m_bArmed = false;
};
