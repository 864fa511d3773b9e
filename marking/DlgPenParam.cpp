#include "marking/DlgPenParam.h"

#include "marking/DlgAdvanceMarkParam.h"
#include "marking/DlgMarkParamLib.h"
#include "marking/DlgSpotSize.h"

#include "core/AppIcons.h"
#include "core/PenComboBox.h"

#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/EntityWnd.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UpDownEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

CDlgPenParam* s_panel = nullptr;

using F = CPenEditModel;

CPenBox* PenBox()
{
    CFennix* dm = gf_GetFennix();
    return dm ? dm->GetPenBox() : nullptr;
}

QColor ToColor(unsigned int argb)
{
    return QColor::fromRgb(argb | 0xff000000u);
}

// Column 0: a mark lamp (green on, grey off) and the number with the block name; column 1:
// the pen's colour.
class PenListDelegate : public QStyledItemDelegate
{
public:
    PenListDelegate(QObject* parent, const int* showNames)
        : QStyledItemDelegate(parent), m_pShowNames(showNames) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CPenBox* pens = PenBox();
        const int pen = index.row();
        if (!pens || index.column() > 1) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        p->save();
        const QRect r = option.rect;
        p->fillRect(r, option.palette.base());
        if (index.column() == 0) {
            const QRect lamp(r.left() + 1, r.center().y() - 4, 9, 9);
            p->setBrush(pens->IsMark(pen) ? QColor(40, 170, 60) : QColor(150, 150, 150));
            p->setPen(Qt::black);
            p->drawEllipse(lamp);
            QRect rest = r.adjusted(12, 0, 0, 0);
            const bool selected = option.state & QStyle::State_Selected;
            if (selected)
                p->fillRect(rest, option.palette.highlight());
            p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
            const CMarkPen* mp = pens->GetPen(pen);
            const QString text = *m_pShowNames && mp
                                     ? QStringLiteral("%1 %2").arg(pen).arg(mp->GetParam().m_strName)
                                     : QString::number(pen);
            p->drawText(rest.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        } else {
            p->setPen(Qt::black);
            p->setBrush(ToColor(pens->GetColor(pen)));
            p->drawRect(r.adjusted(1, 1, -2, -2));
        }
        p->restore();
    }

private:
    const int* m_pShowNames;
};

// The controls under the pen list, as tall as they are and as wide as the bar: a bar narrower
// than they are scrolls them, their captions whole, and keeps the width the operator gave it.
class ControlScroll : public QScrollArea
{
public:
    explicit ControlScroll(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override
    {
        const QWidget* inner = widget();
        if (!inner)
            return QScrollArea::sizeHint();
        int h = inner->sizeHint().height() + 2 * frameWidth();
        if (NeedsScrollBar())
            h += horizontalScrollBar()->sizeHint().height();
        return QSize(QScrollArea::minimumSizeHint().width(), h);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const bool before = m_bScrollBar;
        QScrollArea::resizeEvent(event);
        m_bScrollBar = NeedsScrollBar();
        // The bar's room for the scroll bar comes and goes with it.
        if (m_bScrollBar != before)
            updateGeometry();
    }

private:
    bool NeedsScrollBar() const
    {
        return widget() && widget()->minimumSizeHint().width() > width() - 2 * frameWidth();
    }

    bool m_bScrollBar = false;
};

} // namespace

const int CDlgPenParam::s_editIds[F::F_COUNT] = {1009, 1082, 1432, 1098, 1069, 1454, 1456, 1455, 1282, 3191, 1086, 3064};
const int CDlgPenParam::s_captionIds[F::F_COUNT] = {1008, 1285, 1284, 1283, 1324, 1286, 1288, 1287, 1289, 3190, 1148, 3065};
const int CDlgPenParam::s_colorIds[8] = {3036, 3037, 3039, 3041, 3043, 3045, 3047, 3049};

CDlgPenParam::CDlgPenParam() : CDockPanel(IDD)
{
    m_model.LoadPenFactors(gf_GetWorkFile(QStringLiteral("UsePenM.ini")));
    m_model.SetSink(this);
    BuildControls();
    s_panel = this;
}

CDlgPenParam::~CDlgPenParam()
{
    if (s_panel == this)
        s_panel = nullptr;
}

CDlgPenParam* CDlgPenParam::GetPenPanel()
{
    return s_panel;
}

PenPanelDialogs& CDlgPenParam::Dialogs()
{
    // The panel's own dialogs; a test may put others in their place.
    static PenPanelDialogs dialogs{
        [](QWidget* parent, MarkParam& block, int hideTCs, int penFactor) {
            CDlgAdvanceMarkParam dlg(parent);
            dlg.m_nHideTC = hideTCs;
            dlg.m_nPenFactor = penFactor;
            dlg.SetFrom(block);
            const int result = dlg.DoModal();
            if (result == IDOK)
                dlg.ApplyTo(block);
            return result;
        },
        [](QWidget* parent, double& speed, double& freq) {
            CDlgSpotSize dlg(parent);
            dlg.m_dSpeed = speed;
            dlg.m_dFrequency = freq;
            const int result = dlg.DoModal();
            if (result == IDOK) {
                speed = dlg.m_dSpeed;
                freq = dlg.m_dFrequency;
            }
            return result;
        },
        [](QWidget* parent, MarkParam& block) {
            CDlgMarkParamLib dlg(parent);
            dlg.m_param = block;
            const int result = dlg.DoModal();
            if (result == IDOK)
                block = dlg.m_param;
            return result;
        },
    };
    return dialogs;
}

CUpDownEdit* CDlgPenParam::GetEdit(CPenEditModel::Field f) const
{
    return f >= 0 && f < F::F_COUNT ? m_pEdits[f] : nullptr;
}

void CDlgPenParam::BuildControls()
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    m_pList = new QTableWidget(CPenBox::PEN_COUNT, 3, this);
    Bind(IDC_PENLIST, m_pList);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->verticalHeader()->hide();
    m_pList->horizontalHeader()->setStretchLastSection(true);
    m_pList->setItemDelegate(new PenListDelegate(m_pList, &m_model.m_nShowNames));
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pList, &QTableWidget::cellClicked, this, [this](int row, int) {
        CFennix* dm = gf_GetFennix();
        if (row >= 0 && !(dm && dm->GetPickCount() > 0))
            UpdateByLaserType(row);
    });
    connect(m_pList, &QTableWidget::cellDoubleClicked, this, &CDlgPenParam::OnListDoubleClick);
    connect(m_pList, &QTableWidget::customContextMenuRequested, this, &CDlgPenParam::OnListMenu);
    box->addWidget(m_pList, 1);

    auto* controls = new QWidget;
    auto* lower = new QVBoxLayout(controls);
    lower->setContentsMargins(0, 0, 0, 0);
    auto* colors = new QHBoxLayout;
    for (int i = 0; i < 8; ++i) {
        auto* b = new CColorSwatchButton(this);
        Bind(s_colorIds[i], b);
        b->setFixedSize(16, 16);
        b->setFocusPolicy(Qt::NoFocus);
        colors->addWidget(b);
        HandleClick(s_colorIds[i], [this, i] { ApplyPenToPicks(i); });
    }
    colors->addStretch();
    lower->addLayout(colors);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(AddStatic(IDC_CURPEN_CAP, QStringLiteral("Current pen")), row, 0);
    QLineEdit* cur = AddEdit(IDC_CURPEN);
    cur->setReadOnly(true);
    grid->addWidget(cur, row++, 1);
    grid->addWidget(AddCheck(IDC_USEDEFAULT, QStringLiteral("Use default param")), row++, 0, 1, 2);
    for (int f = 0; f < F::F_COUNT; ++f) {
        auto* edit = new CUpDownEdit(this);
        Bind(s_editIds[f], edit);
        m_pEdits[f] = edit;
        grid->addWidget(AddStatic(s_captionIds[f], QString()), row, 0);
        grid->addWidget(edit, row++, 1);
        const auto field = F::Field(f);
        connect(edit, &CUpDownEdit::Stepped, this, [this, field](int delta) {
            m_model.Spin(field, delta);
            RefreshView();
        });
        if (field == F::F_POWER || field == F::F_FREQ) {
            connect(edit, &QLineEdit::editingFinished, this, [this, field, edit] {
                // Leaving the edit unchanged stores nothing.
                if (!edit->isModified())
                    return;
                edit->setModified(false);
                m_model.EditText(field, edit->text());
                RefreshView(s_editIds[field]);
            });
        } else {
            connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
                m_model.EditText(field, text);
                RefreshView(s_editIds[field]);
            });
        }
    }
    grid->addWidget(AddCheck(IDC_CW, QStringLiteral("CW")), row++, 0, 1, 2);
    grid->addWidget(AddStatic(IDC_OUTPUT_CAP, QStringLiteral("Laser output")), row, 0);
    grid->addWidget(AddCombo(IDC_OUTPUT), row++, 1);
    grid->addWidget(AddStatic(IDC_NAME, QString()), row++, 0, 1, 2);
    BuildHiddenControls(grid, row);
    lower->addLayout(grid);

    auto* buttons = new QGridLayout;
    buttons->addWidget(AddButton(IDC_ADVANCE, QStringLiteral("Advance...")), 0, 0);
    {
        QPushButton* spot = AddButton(IDC_SPOTSIZE, QString());
        gf_SetButtonIcon(spot, APP_ICON_SPOTSIZE);
        buttons->addWidget(spot, 0, 1);
    }
    buttons->addWidget(AddButton(IDC_PARAMNAME, QStringLiteral("Param name")), 1, 0);
    buttons->addWidget(AddButton(IDC_FROMLIB, QStringLiteral("Select param from library")), 1, 1);
    buttons->addWidget(AddButton(IDC_APPLYDEF, QStringLiteral("Apply to &default")), 2, 0);
    buttons->addWidget(AddButton(IDC_SETANALOG, QStringLiteral("Set Analog")), 2, 1);
    lower->addLayout(buttons);
    // The panel shares its dock column with other bars: long captions must not widen it, so
    // what its width cannot show scrolls.
    auto* scroll = new ControlScroll(this);
    scroll->setWidget(controls);
    box->addWidget(scroll);
    m_pList->setMinimumWidth(0);

    HandleClick(IDC_USEDEFAULT, [this] {
        m_model.SetUseDefault(GetCheck(IDC_USEDEFAULT));
        RefreshView();
    });
    HandleClick(IDC_CW, [this] {
        m_model.SetCW(GetCheck(IDC_CW));
        RefreshView();
    });
    HandleControl(IDC_OUTPUT, CBN_SELCHANGE, [this] { m_model.SetLaserOutput(GetCurSel(IDC_OUTPUT)); });
    HandleClick(IDC_SETANALOG, [this] { m_model.ApplyLaserSource(true); });
    HandleClick(IDC_ADVANCE, [this] { OnAdvance(); });
    HandleClick(IDC_SPOTSIZE, [this] { OnSpotSize(); });
    HandleClick(IDC_PARAMNAME, [this] { OnParamName(); });
    HandleClick(IDC_FROMLIB, [this] { OnFromLibrary(); });
    HandleClick(IDC_APPLYDEF, [this] { OnApplyDefault(); });
}

void CDlgPenParam::BuildHiddenControls(QGridLayout* grid, int row)
{
    const struct { int id; const char* text; int kind; } kinds[] = {
        {IDC_CO2, "CO2", 0}, {IDC_YAGKIND, "YAG", 1}, {IDC_IPG, "IPG", 3}, {IDC_SPI, "SPI", 4},
    };
    for (const auto& k : kinds) {
        grid->addWidget(AddRadio(k.id, QString::fromLatin1(k.text), k.id == IDC_CO2), row++, 0, 1, 2);
        HandleClick(k.id, [this, id = k.id, kind = k.kind] {
            if (GetCheck(id) == BST_CHECKED)
                OnLaserKind(kind, true);
        });
    }
    grid->addWidget(AddCheck(IDC_YAG, QStringLiteral("YAG")), row++, 0, 1, 2);
    HandleClick(IDC_YAG, [this] { OnLaserKind(GetCheck(IDC_YAG) == BST_CHECKED ? 1 : 0, false); });
    grid->addWidget(AddButton(IDC_HEATING, QStringLiteral("...")), row++, 0, 1, 2);
    HandleClick(IDC_HEATING, [this] { OnHeatingEnergy(); });
    grid->addWidget(AddStatic(IDC_MAXV_CAP, QStringLiteral("MaxV")), row, 0);
    grid->addWidget(AddEdit(IDC_MAXV), row++, 1);
    grid->addWidget(AddStatic(IDC_T1_CAP, QStringLiteral("T1")), row, 0);
    grid->addWidget(AddEdit(IDC_T1), row++, 1);
    grid->addWidget(AddStatic(IDC_PARAMNAME_CAP, QString()), row, 0, 1, 2);
    for (int id : {int(IDC_CO2), int(IDC_YAGKIND), int(IDC_IPG), int(IDC_SPI), int(IDC_YAG), int(IDC_HEATING),
                   int(IDC_MAXV_CAP), int(IDC_T1_CAP), int(IDC_MAXV), int(IDC_T1), int(IDC_PARAMNAME_CAP)})
        ShowDlgItem(id, false);
}

bool CDlgPenParam::OnInitDialog()
{
    CDockPanel::OnInitDialog();
    m_model.LoadPanelKeys(gf_GetWorkFile(QStringLiteral("custom.ini")));
    const int w = std::max(m_pList->viewport()->width(), 210);
    const bool names = m_model.m_nShowNames != 0;
    m_pList->setColumnWidth(0, w * (names ? 10 : 6) / 21);
    m_pList->setColumnWidth(1, w * (names ? 5 : 6) / 21);
    FillPenList();
    m_model.ShowPen(m_model.GetCurPen());
    UpdateControls();
    m_model.SetInitialised(true);
    return true;
}

void CDlgPenParam::SetTexts()
{
    UpdateControls();
}

void CDlgPenParam::PenMessage(const QString& text)
{
    MessageBox(text, QString(), MB_OK);
}

void CDlgPenParam::UpdateControls()
{
    const QString unit = gf_GetUnitStr();
    const QString perSecond = QStringLiteral("(") + unit + QStringLiteral("/")
                              + gf_Str(QStringLiteral("SECOND"), QStringLiteral("s")) + QStringLiteral(")");
    const QString us = QStringLiteral("(") + gf_Str(QStringLiteral("US"), QStringLiteral("us")) + QStringLiteral(")");
    SetDlgItemText(IDC_ADVANCE, gf_Str(QStringLiteral("ADVANCE"), QStringLiteral("Advance")) + QStringLiteral("..."));
    SetDlgItemText(1008, gf_Str(QStringLiteral("MARKLOOP"), QStringLiteral("Mark Loop")));
    SetDlgItemText(1285, gf_Str(QStringLiteral("SPEED"), QStringLiteral("Speed")) + perSecond);
    SetDlgItemText(1283, gf_Str(QStringLiteral("FREQ"), QStringLiteral("Frequency")) + QStringLiteral("(KHz)"));
    SetDlgItemText(1286, gf_Str(QStringLiteral("STARTTC"), QStringLiteral("Laser On TC")) + us);
    SetDlgItemText(1287, gf_Str(QStringLiteral("ENDTC"), QStringLiteral("End TC")) + us);
    SetDlgItemText(1289, gf_Str(QStringLiteral("POLYTC"), QStringLiteral("Polygon TC")) + us);
    SetDlgItemText(1288, gf_Str(QStringLiteral("LASEROFFTC"), QStringLiteral("Laser Off TC")) + us);
    SetDlgItemText(IDC_CURPEN_CAP, gf_Str(QStringLiteral("CURPEN"), QStringLiteral("Current pen")));
    SetDlgItemText(IDC_USEDEFAULT, gf_Str(QStringLiteral("USEDEFAULTPEN"), QStringLiteral("Use default param")));
    SetDlgItemText(IDC_FROMLIB, gf_Str(QStringLiteral("SELPARAMFROMLIB"), QStringLiteral("Select param from library")));
    SetDlgItemText(IDC_APPLYDEF, gf_Str(QStringLiteral("APPLYDEF"), QStringLiteral("Apply to &default")));
    SetDlgItemText(IDC_PARAMNAME, gf_Str(QStringLiteral("PARAMNAME"), QStringLiteral("Param name")));
    SetDlgItemText(IDC_PARAMNAME_CAP, gf_Str(QStringLiteral("PARAMNAME"), QStringLiteral("Param name")));
    SetDlgItemText(3190, gf_Str(QStringLiteral("SPIWAVE"), QStringLiteral("Wave")));
    SetDlgItemText(1148, gf_Str(QStringLiteral("POINTDIST"), QStringLiteral("Point Dist")) + QStringLiteral("(") + unit
                             + QStringLiteral(")"));
    SetDlgItemText(IDC_OUTPUT_CAP, gf_Str(QStringLiteral("LASEROUTPUT"), QStringLiteral("Laser output")));
    SetDlgItemText(3065, gf_Str(QStringLiteral("FLYSPEED"), QStringLiteral("FlySpeed")) + perSecond);
    RefreshView();
}

void CDlgPenParam::RefreshView(int keep)
{
    const PenRows r = m_model.Rows();
    for (int f = 0; f < F::F_COUNT; ++f)
        if (s_editIds[f] != keep)
            m_pEdits[f]->setText(m_model.FieldText(F::Field(f)));
    SetDlgItemInt(IDC_CURPEN, m_model.GetCurPen());
    SetDlgItemText(1284, r.strPowerCaption);
    SetDlgItemText(1324, r.strQPulseCaption);
    SetDlgItemText(IDC_SETANALOG, r.strAnalogCaption);
    auto row = [this](F::Field f, bool show) {
        ShowDlgItem(s_editIds[f], show);
        ShowDlgItem(s_captionIds[f], show);
    };
    row(F::F_QPULSE, r.bQPulseShown);
    row(F::F_SPIWAVE, r.bSpiShown);
    row(F::F_POINTDIST, r.bPointDistShown);
    row(F::F_FLYSPEED, false);
    const bool tcs = !m_model.m_nHideTCs;
    for (F::Field f : {F::F_LASERON_TC, F::F_LASEROFF_TC, F::F_END_TC, F::F_POLY_TC})
        row(f, tcs);
    ShowDlgItem(IDC_CW, r.bCwShown);
    ShowDlgItem(IDC_SETANALOG, r.bAnalogShown);
    ShowDlgItem(IDC_OUTPUT_CAP, r.bOutputShown);
    ShowDlgItem(IDC_OUTPUT, r.bOutputShown);

    for (int id : {int(IDC_PARAMNAME), int(IDC_FROMLIB), int(IDC_APPLYDEF), int(IDC_ADVANCE), int(IDC_SPOTSIZE),
                   int(IDC_HEATING)})
        EnableDlgItem(id, r.bBlockButtons);
    EnableDlgItem(IDC_SETANALOG, r.bAnalogEnabled);
    const bool on[F::F_COUNT] = {r.bLoop, r.bSpeed, r.bPower, r.bFreq, r.bQPulse, r.bTCs, r.bTCs, r.bTCs,
                                 r.bPolyTC, r.bSpi, r.bPointDist, r.bFlySpeed};
    for (int f = 0; f < F::F_COUNT; ++f)
        EnableDlgItem(s_editIds[f], on[f]);
    EnableDlgItem(IDC_CW, r.bCw);
    EnableDlgItem(IDC_OUTPUT, r.bOutput);

    SetCheck(IDC_CW, m_model.IsCW());
    SetCheck(IDC_USEDEFAULT, m_model.IsUseDefault());
    const CPenBox* pens = PenBox();
    const CMarkPen* pen = pens ? pens->GetPen(m_model.GetCurPen()) : nullptr;
    SetDlgItemText(IDC_NAME, pen ? pen->GetParam().m_strName : QString());
    if (r.bOutputShown && GetCount(IDC_OUTPUT) > 0) {
        const int out = m_model.GetBlock().m_nLaserOutput;
        const int want = out >= 0 && out < GetCount(IDC_OUTPUT) ? out : 0;
        if (GetCurSel(IDC_OUTPUT) != want)
            SetCurSel(IDC_OUTPUT, want);
    }
    if (m_model.m_nShowNames) {
        const int p = m_model.GetCurPen();
        if (m_pList->currentRow() != p)
            m_pList->selectRow(p);
        m_pList->scrollToItem(m_pList->item(p, 0));
        m_pList->viewport()->update();
    }
}

void CDlgPenParam::FillOutputs()
{
    ResetContent(IDC_OUTPUT);
    for (const QString& name : m_model.Rows().outputs)
        AddString(IDC_OUTPUT, name);
}

void CDlgPenParam::SetMarkText(int row)
{
    const CPenBox* pens = PenBox();
    QTableWidgetItem* item = m_pList->item(row, 2);
    if (pens && item)
        item->setText(pens->IsMark(row) ? gf_Str(QStringLiteral("ON"), QStringLiteral("On"))
                                        : gf_Str(QStringLiteral("OFF"), QStringLiteral("Off")));
}

void CDlgPenParam::FillPenList()
{
    m_pList->setHorizontalHeaderLabels({gf_Str(QStringLiteral("PENNO"), QStringLiteral("Pen No")),
                                        gf_Str(QStringLiteral("COLOR"), QStringLiteral("Color")),
                                        gf_Str(QStringLiteral("ONOFF"), QStringLiteral("On/Off"))});
    for (int i = 0; i < CPenBox::PEN_COUNT; ++i) {
        for (int c = 0; c < 3; ++c)
            if (!m_pList->item(i, c))
                m_pList->setItem(i, c, new QTableWidgetItem);
        m_pList->item(i, 0)->setText(QString::number(i));
        SetMarkText(i);
    }
    m_pList->selectRow(0);
    UpdateColorButtons();
    const CTolvexCfg* cfg = gf_GetCfg();
    SetCheck(IDC_YAG, cfg && cfg->m_nPenLaserType == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgPenParam::UpdateColorButtons()
{
    const CPenBox* pens = PenBox();
    for (int i = 0; i < 8; ++i)
        if (auto* b = GetDlgItem<CColorSwatchButton>(s_colorIds[i]))
            b->SetColor(pens ? ToColor(pens->GetColor(i)).rgba() : 0xff000000u);
}

void CDlgPenParam::UpdateByLaserType(int pen)
{
    if (m_model.ShowPen(pen))
        RefreshView();
}

void CDlgPenParam::ShowPickedPen()
{
    if (m_model.ShowPickedPen())
        RefreshView();
}

void CDlgPenParam::RefreshForBoard()
{
    FillOutputs();
    m_model.RefreshForBoard();
    UpdateControls();
}

void CDlgPenParam::OnUnitChanged()
{
    m_model.OnUnitChanged();
    UpdateControls();
}

void CDlgPenParam::ApplyPenToPicks(int pen)
{
    const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    m_model.ApplyPenToPicks(pen, ctrl);
    RefreshView();
}

void CDlgPenParam::OnEntityMessage(int msg, quintptr, quintptr)
{
    switch (msg) {
    case WM_ENT_PICKCHANGED: ShowPickedPen(); break;
    case WM_ENT_LISTRESET: FillPenList(); break;
    case WM_ENT_UNITCHANGED: OnUnitChanged(); break;
    default: break;
    }
}

void CDlgPenParam::OnListDoubleClick(int row, int column)
{
    CPenBox* pens = PenBox();
    if (!pens || row < 0)
        return;
    if (column == 1) {
        OnPenMenuCommand(ID_MODIFYCOLOR, row);
        return;
    }
    pens->SetMark(row, !pens->IsMark(row));
    SetMarkText(row);
    m_pList->viewport()->update();
}

void CDlgPenParam::OnListMenu(const QPoint& pos)
{
    const int row = m_pList->currentRow();
    CPenBox* pens = PenBox();
    if (row < 0 || !pens)
        return;
    QMenu menu(this);
    const std::pair<int, QString> items[] = {
        {ID_MODIFYCOLOR, gf_Str(QStringLiteral("MODIFYCOLOR"), QStringLiteral("Modify color"))},
        {ID_APPLYTOPICK, gf_Str(QStringLiteral("APPLYTOPICK"), QStringLiteral("Apply to pick object"))},
        {ID_SETDEFPEN, gf_Str(QStringLiteral("SETDEFPEN"), QStringLiteral("Set default pen"))},
        {ID_MARKONOFF, pens->IsMark(row) ? gf_Str(QStringLiteral("MARKOFF"), QStringLiteral("Mark off"))
                                         : gf_Str(QStringLiteral("MARKON"), QStringLiteral("Mark on"))},
    };
    for (const auto& [id, text] : items)
        menu.addAction(text)->setData(id);
    if (QAction* chosen = menu.exec(m_pList->viewport()->mapToGlobal(pos)))
        OnPenMenuCommand(chosen->data().toInt(), row);
}

void CDlgPenParam::OnPenMenuCommand(int id, int row)
{
    CPenBox* pens = PenBox();
    if (!pens || row < 0 || row >= CPenBox::PEN_COUNT)
        return;
    switch (id) {
    case ID_MODIFYCOLOR: {
        QColorDialog dlg(ToColor(pens->GetColor(row)), this);
        if (CUiScript::Exec(&dlg) != QDialog::Accepted)
            return;
        pens->SetColor(row, dlg.currentColor().rgba());
        UpdateColorButtons();
        m_pList->viewport()->update();
        if (CDrawDC* dc = gf_GetDrawDC())
            dc->Invalidate();
        break;
    }
    case ID_APPLYTOPICK: ApplyPenToPicks(row); break;
    case ID_SETDEFPEN:
        if (CTolvexCfg* cfg = gf_GetCfg())
            cfg->m_nDefaultPen = row;
        break;
    case ID_MARKONOFF:
        pens->SetMark(row, !pens->IsMark(row));
        SetMarkText(row);
        m_pList->viewport()->update();
        break;
    default: break;
    }
}

void CDlgPenParam::OnAdvance()
{
    auto& run = Dialogs().advance;
    if (!run)
        return;
    MarkParam copy = m_model.GetBlock();
    if (run(this, copy, m_model.m_nHideTCs, m_model.m_nPenFactor) != IDOK)
        return;
    if (!m_model.m_nHideTCs) {
        // The four TCs come back only when the panel does not edit them itself.
        const MarkParam& now = m_model.GetBlock();
        copy.m_nLaserOnTC = now.m_nLaserOnTC;
        copy.m_nLaserOffTC = now.m_nLaserOffTC;
        copy.m_nEndTC = now.m_nEndTC;
        copy.m_nPolygonTC = now.m_nPolygonTC;
    }
    m_model.ReplaceBlock(copy);
    RefreshView();
}

void CDlgPenParam::OnSpotSize()
{
    auto& run = Dialogs().spotSize;
    if (!run)
        return;
    double speed = m_model.GetBlock().m_dMarkSpeed;
    double freq = m_model.GetBlock().m_nFrequency;
    if (run(this, speed, freq) != IDOK)
        return;
    MarkParam copy = m_model.GetBlock();
    copy.m_dMarkSpeed = speed;
    copy.m_nFrequency = int(freq);
    m_model.ReplaceBlock(copy);
    RefreshView();
}

void CDlgPenParam::OnParamName()
{
    QString name = m_model.GetBlock().m_strName;
    if (gf_DlgInputOne(name, gf_Str(QStringLiteral("PARAMNAME"), QStringLiteral("Param name")), QString(),
                       QString()) != IDOK)
        return;
    m_model.SetBlockName(name);
    ShowPickedPen();
    RefreshView();
}

void CDlgPenParam::OnFromLibrary()
{
    auto& run = Dialogs().paramLib;
    if (!run)
        return;
    MarkParam copy = m_model.GetBlock();
    if (run(this, copy) != IDOK)
        return;
    m_model.ReplaceBlock(copy);
    UpdateByLaserType(m_model.GetCurPen());
    ShowPickedPen();
}

void CDlgPenParam::OnApplyDefault()
{
    if (MessageBox(gf_Str(QStringLiteral("REALYAPPDEF"),
                          QStringLiteral("Are you sure apply current param to default param?")),
                   QString(), MB_OKCANCEL) != IDOK)
        return;
    const bool hasDefault = gf_GetParamLib() && gf_GetParamLib()->FindParam(QStringLiteral("Default"));
    if (!m_model.ApplyToDefault() && hasDefault)
        MessageBox(gf_Str(QStringLiteral("SAVEPARAMLIBFAIL"), QStringLiteral("Can not save the param library:"))
                   + QLatin1Char('\n') + QDir::toNativeSeparators(gf_GetParamLibFileName()));
}

void CDlgPenParam::OnLaserKind(int kind, bool save)
{
    CTolvexCfg* cfg = gf_GetCfg();
    if (!cfg)
        return;
    cfg->m_nPenLaserType = kind;
    if (save && !SaveTolvexCfg(gf_GetWorkPath() + gf_GetCfgFileName(), cfg))
        MessageBox(gf_Str(QStringLiteral("SAVECFGFAILED"), QStringLiteral("Failed to save the configuration file!")),
                   QString(), MB_OK | MB_ICONEXCLAMATION);
    m_model.ApplyToCurrentPen();
    UpdateByLaserType(m_model.GetCurPen());
    UpdateControls();
}

void CDlgPenParam::OnHeatingEnergy()
{
    QString energy = QString::number(m_model.GetBlock().m_nHeatingEnergy);
    if (gf_DlgInputOne(energy, QStringLiteral("最大加热总能"), QString(), QStringLiteral("总能")) != IDOK)
        return;
    m_model.EditHeatingEnergy(energy);
    RefreshView();
}
