#pragma once

#include "commands/DrawCmd.h"
#include "core/FontAttr.h"

class CEntSuperText;
class CEntity;

// "TEXT": one click places a new text with the configuration's text defaults and ends the
// command. Sub-command 0 lays the text along a copy of a clicked curve, rectangle, circle,
// ellipse or polygon (the shape stays as it is), else puts it at the point; sub-command 1
// always puts a free text with the barcode defaults. Each text is one undo step "Text".
class CCmdText : public CDrawCmd
{
public:
    enum { SUB_TEXT = 0, SUB_BARCODE = 1 };

    CCmdText();

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    void ShowPromptMsg() override;

    // The shape under p that a text can follow (its top-level entity), or null.
    CEntity* FindCurveAt(const Pt2d& p) const;
    CEntSuperText* CreateTextAt(const Pt2d& p);
    CEntSuperText* CreateTextOnCurve(const Pt2d& p, CEntity* shape);

private:
    // A new text with the defaults every text takes; barcode picks the barcode record.
    std::unique_ptr<CEntSuperText> NewText(const Pt2d& p, bool barcode) const;
    CEntSuperText* Commit(std::unique_ptr<CEntSuperText> text);
};
