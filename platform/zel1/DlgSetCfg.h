#pragma once

// The board-configuration editor: every field of ZelCfg on five pages (laser, field and galvos,
// ports, axes, marking), edited on a copy that goes back only on OK. Behind the parameter
// password when one is set.

#include "platform/ui/Dialog.h"
#include "platform/zel1/ZelCfg.h"

#include <QStringList>
#include <map>
#include <vector>

class CZelDev;
class QFormLayout;

class CDlgSetCfg : public CDialog
{
    Q_OBJECT
public:
    enum { IDC_NEWPWD = 1001, IDC_CONFIRMPWD = 1002, IDC_CLEARPWD = 1003 };

    explicit CDlgSetCfg(const ZelCfg& cfg, QWidget* parent = nullptr);
    const ZelCfg& GetCfg() const { return m_cfg; }
    // Control id of a field by its caption key (e.g. "FIELDSIZE", "AXIS1MAX"); 0 when none.
    int GetFieldId(const QString& key) const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    enum Kind { K_CHECK, K_INT, K_UINT, K_WORD, K_DOUBLE, K_TEXT, K_COMBO, K_DOUBLES, K_WORDS };
    struct Row
    {
        int id;
        Kind kind;
        void* p;
        double min;
        double max;
        int count;   // numbers of a list row
    };

    QFormLayout* Group(QWidget* page, const QString& key, const QString& text);
    int Add(QFormLayout* form, const QString& key, const QString& text, Kind kind, void* p,
            double min = 0, double max = 0, int count = 0);
    void RowCheck(QFormLayout* f, const QString& key, const QString& text, int& v);
    void RowInt(QFormLayout* f, const QString& key, const QString& text, int& v, int min, int max);
    void RowDouble(QFormLayout* f, const QString& key, const QString& text, double& v, double min,
                   double max);
    void RowBit(QFormLayout* f, const QString& key, const QString& text, int& bit, int& low);
    void BuildLaserPage(QWidget* page);
    void BuildFieldPage(QWidget* page);
    void BuildPortPage(QWidget* page);
    void BuildAxisPage(QWidget* page);
    void BuildMarkPage(QWidget* page);
    void ExchangeList(CDataExchange* pDX, const Row& r);

    ZelCfg m_cfg;
    std::vector<Row> m_rows;
    std::map<QString, int> m_ids;
    int m_nextId = 2000;
};

// Modal editor of cfg; 1 when accepted (cfg then holds the edited copy), else IDCANCEL with cfg
// unchanged. flags and board are the callers' (board may be null). With a password set the
// operator must type it first; a wrong one is refused with a message.
int gf_DlgSetCfg(int flags, CZelDev* board, ZelCfg& cfg, QWidget* owner);
// Asks for a password (hidden typing); non-zero when the operator confirmed.
int gf_DlgInputPassword(QString& password, QWidget* owner = nullptr);
