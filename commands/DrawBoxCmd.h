#pragma once

#include "commands/DrawCmd.h"

// A shape drawn with one drag between two points: the press point (snapped) is the first point,
// the drag begins with the first move while the button holds the mouse, and the release commits.
// A right press stops the command; a drag in progress is dropped.
class CDrawBoxCmd : public CDrawCmd
{
public:
    // Display name (key, English) and the prompt shown while armed (key, English).
    CDrawBoxCmd(const QString& name, int cursorId, const char* nameKey, const char* nameText,
                const char* promptKey, const char* promptText);

    QString GetSubCmdName(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnLButtonUp(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    void ShowPromptMsg() override;

    Pt2d GetFirstPoint() const { return m_ptFirst; }

protected:
    // Ctrl makes the box a square in the quadrant of the drag, its side the shorter extent.
    virtual bool HasSquareModifier() const { return true; }
    // Status line during the drag: width and height of the box.
    virtual QString GetDragStatus() const;
    // Commits the shape when it is large enough; 1 when an entity was created.
    virtual int CreateShapeEntity() = 0;

    bool HasPreview() const override { return m_nState == 1; }

    // |current - first| along each axis.
    double GetDx() const;
    double GetDy() const;

    // A shape inscribed in the box (ellipse, polygon): previewed once the box is more than a dot,
    // from the outline the entity itself computes, so the preview is exactly what will be made.
    bool HasInscribedPreview() const;
    static void DrawInscribedPreview(CDrawDC* dc, QPainter* p, CEntity& shape);

private:
    Pt2d ApplyModifier(const Pt2d& p, unsigned nFlags) const;

    const char* m_pNameKey;
    const char* m_pNameText;
    const char* m_pPromptKey;
    const char* m_pPromptText;
    Pt2d m_ptPress;
};
