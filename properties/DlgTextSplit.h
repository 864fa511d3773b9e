#pragma once

// The split settings of a text with elements ("Advance"): whether pieces of its string go to
// other texts at marking, whether it marks itself, the list of pieces, and the fixed width of
// its variable characters.
//
// The dialog works on the entity the opener gives (m_pEnt, a copy that is not in the
// document): Add, Delete and Modify change its pieces at once, OK writes the switches and the
// fixed width. The opener puts the copy into the document after IDOK and drops it otherwise.
// Without an entity the buttons do nothing.

#include "platform/ui/Dialog.h"

class CEntSuperText;
struct CTextSplitElement;

class CDlgTextSplit : public CDialog
{
    Q_OBJECT
public:
    enum {
        IDD = 15021, IDC_SPLIT = 1130, IDC_MARKSELF = 1131, IDC_FIXEDWIDTH = 3195, IDC_WIDTH = 1423,
        IDC_LMM = 1424, IDC_LIST = 3108, IDC_ADD = 3109, IDC_DELETE = 3110, IDC_MODIFY = 3115,
    };

    explicit CDlgTextSplit(QWidget* parent = nullptr);

    CEntSuperText* m_pEnt = nullptr;
    int m_bSplit = 0;
    int m_bMarkSelf = 1;
    int m_bFixedWidth = 0;
    double m_dFixedWidth = 1.0;

    // The list line of a piece: "POS=<first, from 1> LEN=<count> NAME=<name>"; another kind
    // of piece shows "UNKNOW".
    static QString LineOf(const CTextSplitElement& e);
    // The first "TEXT<n>" (n from 1) that no piece names.
    static QString FreeName(const CEntSuperText& ent);

    // The Advance button of a text page: the dialog on a copy of text (in the document); after
    // IDOK the copy, with variable text switched on and laid out from its elements, replaces
    // text as one undo step named by "TEXT" and stays picked. Returns the text in the document afterwards (text itself after Cancel).
    static CEntSuperText* EditInDocument(CEntSuperText* text, QWidget* parent = nullptr);

    void OnAdd();
    void OnDelete();
    void OnModify();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void EnableList();
};
