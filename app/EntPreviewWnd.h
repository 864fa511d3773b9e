#pragma once

// A small window that shows a private copy of one entity over the two axes through the
// origin, with zoom by the wheel (x1.1 / x0.9 about the window centre) and panning with the
// middle button. During a pan the drawn picture is only shifted; moves of up to 2 pixels are
// ignored. The window owns its drawing context and its copy of the entity.

#include <QPoint>
#include <QWidget>

#include <memory>

class CDrawDC;
class CEntity;

class CEntPreviewWnd : public QWidget
{
    Q_OBJECT

public:
    explicit CEntPreviewWnd(QWidget* parent = nullptr);
    ~CEntPreviewWnd() override;

    // Keeps a tree copy of the entity (null: none), moved so its box centre lies on the
    // vertical axis, and repaints.
    void SetEntity(const CEntity* ent);
    const CEntity* GetEntity() const { return m_pEnt.get(); }
    CDrawDC* GetDrawDC() const { return m_pDC.get(); }
    bool IsPanning() const { return m_bPanning; }

    // Draws the picture into the context's buffers (2 drawn, 1 shown).
    void DrawPicture();
    void OnMouseWheel(int delta);
    void OnMButtonDown(const QPoint& point);
    void OnMouseMove(const QPoint& point);
    void OnMButtonUp(const QPoint& point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<CDrawDC> m_pDC;
    std::unique_ptr<CEntity> m_pEnt;
    bool m_bPanning = false;
    QPoint m_ptPanStart;
};
