#include "properties/DlgTextElement.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUserMgr.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

struct TypeRow
{
    const char* key;
    const char* text;
};
const TypeRow TYPE_ROWS[CDlgTextElement::TYPE_COUNT] = {
    {"FIXEDTEXT", "Fixed text"},  {"SERIAL", "Serial number"},         {"DATE", "Date"},
    {"TIME", "Time"},             {"TCPIPCOM", "TCP/IP communication"}, {"SERIALCOM", "Serial communication"},
    {"FILE", "File"},             {"KEYBOARD", "Keyboard"},            {"SQLDB", "SQL database"},
};

int KindOfType(int type)
{
    return type + 1;
}

} // namespace

CDlgTextElement::CDlgTextElement(QWidget* parent, EditorFactory make) : CDialog(IDD, parent)
{
    for (int t = 1; t < TYPE_COUNT; ++t)
        m_editors[size_t(t)] = make ? make(KindOfType(t)) : nullptr;

    auto* all = new QGridLayout(this);
    QGroupBox* group = AddGroup(IDC_TYPEGROUP, QString());
    auto* radios = new QVBoxLayout(group);
    for (int t = 0; t < TYPE_COUNT; ++t)
        radios->addWidget(AddRadio(TYPE_RADIOS[t], QString(), t == 0));
    radios->addStretch(1);
    all->addWidget(group, 0, 0, 2, 1);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(AddStatic(IDC_TEXT_CAPTION, QString()));
    textRow->addWidget(AddEdit(IDC_TEXT), 1);
    all->addLayout(textRow, 0, 1);
    QWidget* frame = Bind(IDC_FRAME, new QWidget(this));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    all->addWidget(frame, 1, 1);
    auto* checks = new QHBoxLayout;
    for (int id : {IDC_USERNAME, IDC_NOLEADZERO, IDC_CHANGELINE})
        checks->addWidget(AddCheck(id, QString()));
    checks->addStretch(1);
    all->addLayout(checks, 2, 0, 1, 2);
    all->addLayout(AddOkCancelRow(QString(), QString()), 3, 0, 1, 2);
    all->setColumnStretch(1, 1);
    all->setRowStretch(1, 1);

    for (int id : TYPE_RADIOS)
        HandleClick(id, [this] { OnTypeChange(); });
    HandleClick(IDC_USERNAME, [this] { OnUserName(); });
    HandleClick(IDC_CHANGELINE, [this] { OnChangeLine(); });
}

CDlgTextElement::~CDlgTextElement()
{
    // Last kind first, as they were made.
    for (int t = TYPE_COUNT - 1; t >= 1; --t)
        m_editors[size_t(t)].reset();
}

bool CDlgTextElement::HasEditor(int type) const
{
    return type >= 1 && type < TYPE_COUNT && m_editors[size_t(type)];
}

CTextElement* CDlgTextElement::GetEditorElement(int type) const
{
    return HasEditor(type) ? &m_editors[size_t(type)]->GetElement() : nullptr;
}

void CDlgTextElement::SetFromElement(const CTextElement& e)
{
    const int kind = e.GetType();
    if (kind < TEXTELEM_FIXED || kind > TEXTELEM_SQL)
        return;
    m_nType = kind - 1;
    m_nFlags = e.GetFlags();
    m_pKept.reset();
    if (kind == TEXTELEM_FIXED) {
        m_strText = e.GetStr(0, 0);
    } else if (CTextElement* mine = GetEditorElement(m_nType)) {
        mine->Copy(e);
    } else {
        m_pKept = e.GetCopy();
    }
}

std::unique_ptr<CTextElement> CDlgTextElement::MakeElement() const
{
    std::unique_ptr<CTextElement> e;
    if (m_nType == 0)
        e = std::make_unique<CTextElementStr>(m_strText);
    else if (const CTextElement* mine = GetEditorElement(m_nType))
        e = mine->GetCopy();
    else if (m_pKept && m_pKept->GetType() == KindOfType(m_nType))
        e = m_pKept->GetCopy();
    if (e)
        e->SetFlags(m_nFlags);
    return e;
}

void CDlgTextElement::SetTexts()
{
    SetWindowText(gf_Str("TEXTELEMENT", "Text element"));
    SetDlgItemText(IDC_TYPEGROUP, gf_Str("TYPE", "Type"));
    for (int t = 0; t < TYPE_COUNT; ++t)
        SetDlgItemText(TYPE_RADIOS[t], gf_Str(TYPE_ROWS[t].key, TYPE_ROWS[t].text));
    SetDlgItemText(IDC_TEXT_CAPTION, gf_Str("TEXT", "Text"));
    SetDlgItemText(IDC_USERNAME, gf_Str("USERNAME", "User name"));
    SetDlgItemText(IDC_NOLEADZERO, gf_Str("NOLEADZERO", "No lead zero"));
    SetDlgItemText(IDC_CHANGELINE, gf_Str("CHANGELINECHAR", "Change Line character"));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&Ok"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
}

bool CDlgTextElement::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTexts();
    auto* frame = GetDlgItem<QWidget>(IDC_FRAME);
    for (int t = 1; t < TYPE_COUNT; ++t) {
        if (!m_editors[size_t(t)]) {
            EnableDlgItem(TYPE_RADIOS[t], false);
            continue;
        }
        // A dialog run again keeps the editors' windows.
        if (!m_editorWnds[size_t(t)]) {
            m_editorWnds[size_t(t)] = m_editors[size_t(t)]->Create(frame);
            if (m_editorWnds[size_t(t)])
                frame->layout()->addWidget(m_editorWnds[size_t(t)]);
        }
        if (m_editorWnds[size_t(t)])
            m_editorWnds[size_t(t)]->hide();
    }
    // A type without an editor can only be the kept element's own.
    EnableDlgItem(TYPE_RADIOS[m_nType], true);
    SetRadioIndex(IDC_FIXEDTEXT, m_nType);
    SetDlgItemText(IDC_TEXT, m_strText);
    SetCheck(IDC_NOLEADZERO, (m_nFlags & TEXTELEM_FLAG_NOLEADZERO) ? 1 : 0);
    SetCheck(IDC_USERNAME, (m_nFlags & TEXTELEM_FLAG_USERNAME) ? 1 : 0);
    SetCheck(IDC_CHANGELINE, (m_nFlags & TEXTELEM_FLAG_CHANGELINE) ? 1 : 0);
    OnTypeChange();
    return true;
}

int CDlgTextElement::ReadType() const
{
    const int t = GetRadioIndex(IDC_FIXEDTEXT);
    return t >= 0 && t < TYPE_COUNT ? t : 0;
}

void CDlgTextElement::OnTypeChange()
{
    const int type = ReadType();
    const bool fixed = type == 0;
    ShowDlgItem(IDC_USERNAME, fixed);
    ShowDlgItem(IDC_CHANGELINE, fixed);
    EnableDlgItem(IDC_TEXT, fixed && !GetCheck(IDC_USERNAME) && !GetCheck(IDC_CHANGELINE));
    for (int t = 1; t < TYPE_COUNT; ++t)
        if (QWidget* w = m_editorWnds[size_t(t)])
            w->setVisible(t == type);
}

void CDlgTextElement::OnUserName()
{
    if (GetCheck(IDC_USERNAME)) {
        EnableDlgItem(IDC_TEXT, false);
        SetDlgItemText(IDC_TEXT, gf_GetCurUserName());
        SetCheck(IDC_CHANGELINE, 0);
    } else {
        EnableDlgItem(IDC_TEXT, true);
    }
}

void CDlgTextElement::OnChangeLine()
{
    if (GetCheck(IDC_CHANGELINE)) {
        EnableDlgItem(IDC_TEXT, false);
        SetDlgItemText(IDC_TEXT, QString());
        SetCheck(IDC_USERNAME, 0);
    } else {
        EnableDlgItem(IDC_TEXT, true);
    }
}

void CDlgTextElement::OnOK()
{
    const int type = ReadType();
    QString text = GetDlgItemText(IDC_TEXT);
    if (type == 0) {
        text = text.trimmed();
        SetDlgItemText(IDC_TEXT, text);
    } else if (HasEditor(type) && !m_editors[size_t(type)]->SaveToElement()) {
        return;
    }
    m_nType = type;
    m_strText = text;
    m_nFlags = quint16((GetCheck(IDC_NOLEADZERO) ? TEXTELEM_FLAG_NOLEADZERO : 0)
                       | (GetCheck(IDC_USERNAME) ? TEXTELEM_FLAG_USERNAME : 0)
                       | (GetCheck(IDC_CHANGELINE) ? TEXTELEM_FLAG_CHANGELINE : 0));
    EndDialog(IDOK);
}
