#pragma once

// The vector-file page (template 174) of the entity property panel: the file of one vector-file
// entity, the two import switches (auto connect, optimize) and, for a dynamic file, fixed size,
// the datum point and the fixed coordinate. Enter is the host's Apply, Alt+A applies at once.
//
// - Typing a path marks the page modified; a file chosen with ">>" applies at once.
// - Apply reads the file again into a copy with the page's values, which replaces the entity.
//   A file that cannot be read leaves the entity as it was and says "Read file %s failed!".
// - Only the five flag bits of the page change; every other bit of the entity's word is kept.

#include "properties/PropPage.h"

#include <QString>

class CDatumGrid;

class CDlgPropVectorFile : public CPropPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 174;
    enum Ctrl {
        IDC_CAP_FILENAME = 1219,
        IDC_FILENAME = 1070,
        IDC_BROWSE = 1115,
        IDC_OPTIMIZE = 3171,
        IDC_AUTOCONNECT = 3172,
        IDC_DYNAMIC = 1113,
        IDC_FIXSIZEX = 1114,
        IDC_WIDTH = 1119,
        IDC_UNIT_WIDTH = 1251,
        IDC_FIXSIZEY = 1116,
        IDC_HEIGHT = 1120,
        IDC_UNIT_HEIGHT = 1252,
        IDC_FIXPOS = 1125,
        IDC_FIXEDCOOR = 3162,
        IDC_CAP_X = 1370,
        IDC_COORX = 1053,
        IDC_CAP_Y = 1372,
        IDC_COORY = 1074,
    };

    CDlgPropVectorFile();

    CEntity* ApplyToEntity(CEntity* ent) override;
    void SetTexts() override;

    QString m_strFileName;
    int m_bAutoConnect = 0;
    int m_bOptimize = 0;
    int m_bDynamic = 0;
    int m_bFixSizeX = 0;
    int m_bFixSizeY = 0;
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    int m_nDatum = 0;
    int m_bFixedCoor = 0;
    double m_dCoorX = 0.0;
    double m_dCoorY = 0.0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromEntity(CEntity* ent) override;
    bool HasUnitTexts() const override { return true; }

private:
    void UpdateDatumButtons();
    void ApplyVisibility();
    void OnBrowse();
    void Changed();

    CDatumGrid* m_pGrid = nullptr;
    bool m_bLoading = false;   // our own writes into the edits are no change of the operator
};
