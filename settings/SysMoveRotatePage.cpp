#include "settings/SysMoveRotatePage.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QGridLayout>
#include <QRegularExpressionValidator>

CSysMoveRotatePage::CSysMoveRotatePage() : CSysPage(IDD)
{
    auto* v = new QGridLayout(this);
    QGroupBox* keys = AddGroup(IDC_KEYBOARD, QString());
    auto* k = new QGridLayout(keys);
    k->addWidget(AddStatic(IDC_NUDGE_LABEL, QString()), 0, 0);
    k->addWidget(AddEdit(IDC_NUDGE), 0, 1);
    k->addWidget(AddStatic(IDC_UNIT1, QString()), 0, 2);
    k->addWidget(AddStatic(IDC_BIG_LABEL, QString()), 1, 0);
    k->addWidget(AddEdit(IDC_BIG), 1, 1);
    k->addWidget(AddStatic(IDC_ROTATE_LABEL, QString()), 2, 0);
    k->addWidget(AddEdit(IDC_ROTATE), 2, 1);
    k->addWidget(AddStatic(IDC_DEGREE, QString()), 2, 2);
    v->addWidget(keys, 0, 0);

    QGroupBox* origin = AddGroup(IDC_ORIGIN_GROUP, QString());
    auto* o = new QGridLayout(origin);
    // The box points as they lie: 7 6 5 / 8 0 4 / 1 2 3.
    const int diagram[3][3] = {{7, 6, 5}, {8, 0, 4}, {1, 2, 3}};
    auto* d = new QGridLayout;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int n = diagram[r][c];
            d->addWidget(AddStatic(n == 0 ? 2067 : 2058 + n, QString::number(n)), r, c, Qt::AlignCenter);
        }
    o->addLayout(d, 0, 0, 1, 3);
    o->addWidget(AddStatic(IDC_PTNUM_LABEL, QString()), 1, 0);
    QLineEdit* pt = AddEdit(IDC_PTNUM);
    pt->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), pt));
    o->addWidget(pt, 1, 1);
    o->addWidget(AddStatic(0, QStringLiteral("X")), 2, 0);
    o->addWidget(AddEdit(IDC_TOX), 2, 1);
    o->addWidget(AddStatic(0, QStringLiteral("Y")), 3, 0);
    o->addWidget(AddEdit(IDC_TOY), 3, 1);
    v->addWidget(origin, 1, 0);
    v->setRowStretch(2, 1);
}

bool CSysMoveRotatePage::OnInitDialog()
{
    CSysPage::OnInitDialog();
    SetDlgItemText(IDC_KEYBOARD, gf_Str(QStringLiteral("KEYBOARD"), QStringLiteral("Keyboard")));
    SetDlgItemText(IDC_NUDGE_LABEL, gf_Str(QStringLiteral("NAV_PICK_MOVEDIS"), QStringLiteral("Nudge Distance")));
    SetDlgItemText(IDC_BIG_LABEL, gf_Str(QStringLiteral("BIGNUDGESCALE"), QStringLiteral("Big Nudge scale")));
    SetDlgItemText(IDC_ROTATE_LABEL, gf_Str(QStringLiteral("ROTATEANG"), QStringLiteral("Rotate")));
    SetDlgItemText(IDC_DEGREE, gf_Str(QStringLiteral("DEGREE"), QStringLiteral("[deg]")));
    SetDlgItemText(IDC_ORIGIN_GROUP, gf_Str(QStringLiteral("ORIGIN_WAY"), QStringLiteral("To Origin")));
    SetDlgItemText(IDC_PTNUM_LABEL, gf_Str(QStringLiteral("ORIGIN_PTNUM"), QStringLiteral("Input point NO.")));
    if (!m_pCfg)
        return true;
    const CTolvexCfg& c = *m_pCfg;
    SetDlgItemText(IDC_UNIT1, SysUnitText(c.m_nUnitType));
    ShowNumber(IDC_NUDGE, c.m_dNudgeDist, 3);
    ShowNumber(IDC_BIG, c.m_dBigNudgeScale, 2);
    ShowNumber(IDC_ROTATE, c.m_dRotateAngle, 3);
    SetDlgItemText(IDC_PTNUM, QString::number(c.m_nOriginPtNum));
    ShowNumber(IDC_TOX, c.m_dToOriginX, 2);
    ShowNumber(IDC_TOY, c.m_dToOriginY, 2);
    return true;
}

void CSysMoveRotatePage::Apply()
{
    if (!m_pCfg)
        return;
    CTolvexCfg& c = *m_pCfg;
    c.m_dNudgeDist = ReadNumber(IDC_NUDGE);
    c.m_dBigNudgeScale = ReadNumber(IDC_BIG);
    c.m_dRotateAngle = ReadNumber(IDC_ROTATE);
    c.m_nOriginPtNum = std::clamp(SysAtoi(GetDlgItemText(IDC_PTNUM).left(1)), 0, 8);
    c.m_dToOriginX = ReadNumber(IDC_TOX);
    c.m_dToOriginY = ReadNumber(IDC_TOY);
}
