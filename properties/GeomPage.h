#pragma once

// What the four shape pages (rectangle, circle, ellipse, polygon) share: the apply of one
// shape kind, number fields that keep the exact value they were loaded with, and the icon
// buttons for direction and star.
//
// Apply: ApplyToEntity(E) returns E untouched when E is null or not the page's kind, or when a
// field is refused (its message shown, its control focused). Otherwise a tree copy of E takes
// the page's values, is rebuilt and replaced into the document with UD_Replace, and the copy
// is returned. A copy that cannot be rebuilt or replaced is dropped, the operator is told and
// E is returned.
//
// Number fields: a field shows what ShowNumber wrote; as long as its text stays as shown,
// ReadNumber gives back the exact value, so an apply that changes another field does not
// round this one to the shown decimals. Text that is no finite number is refused.

#include "properties/PropPage.h"

#include <QIcon>

#include <map>

class CGeomPage : public CPropPage
{
    Q_OBJECT

public:
    // Our icons of the direction and star buttons.
    enum PageIcon {
        ICON_CLOCKWISE = 156,
        ICON_STAR = 199,
        ICON_COUNTERCLOCKWISE = 270,
        ICON_PENTAGON = 271,
    };

    CGeomPage(int idd, int entType);

    CEntity* ApplyToEntity(CEntity* ent) final;

    // The icon a button shows (PageIcon), 0 when none was set.
    int GetButtonIcon(int id) const;
    static QIcon DrawPageIcon(int icon);

protected:
    // Reads the controls for an apply; false after telling the operator what was refused.
    virtual bool ReadFields() = 0;
    // Writes the page's values into copy, a tree copy of an entity of the page's kind; false
    // when the copy cannot take them.
    virtual bool WriteToCopy(CEntity* copy) = 0;

    QPushButton* AddIconButton(int id);
    void SetButtonIcon(int id, int icon);

    // trim: without trailing zeros ("33.9", "90").
    void ShowNumber(int id, double value, int decimals = 3, bool trim = false);
    // False for text that is no finite number; with refuse set the operator is told and the
    // control takes the focus.
    bool ReadNumber(int id, double& value, bool refuse = true);
    void RefuseNumber(int id);

private:
    struct Shown
    {
        QString text;
        double value = 0.0;
    };
    int m_nType;
    std::map<int, Shown> m_shown;
    std::map<int, int> m_icons;
};
