#pragma once

// CDlgBarCode: the modal editor of one barcode's record and text. The host sets m_strText and
// m_barCode (whose font name is the type), runs DoModal and on IDOK takes both back. Only the
// controls the type uses show; "Valid" follows every change; OK is refused while invalid.

#include "platform/fennix/text/BarCodeFont.h"
#include "platform/ui/Dialog.h"

#include <QPixmap>

#include <functional>
#include <initializer_list>
#include <vector>

class CDlgBarCode : public CDialog
{
    Q_OBJECT

public:
    enum { IDD = 2029 };
    explicit CDlgBarCode(QWidget* parent = nullptr);
    ~CDlgBarCode() override;

    QString m_strText;
    QString m_strInfo;
    QPixmap m_sample;   // the type's sample picture, drawn once when the dialog opens
    CBarCodeFont m_barCode;

    // Stores the fields into m_barCode and tests the text; checks "Valid" with the answer.
    int CheckValid();
    static int CodePageFromIndex(int index);
    static int IndexFromCodePage(int page);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void SetTexts();
    void UpdateForType();
    void LoadFields();
    // False when a field the operator can edit is no number or out of its range.
    bool StoreFields();
    bool IsEditable(int id) const;
    void OnShowText();
    void OnModeCheck(int id);
    void OnHatch();
    // An arrow step of the rows or columns: one up or down within 3 and the up-down's limit.
    void OnSpin(int id, int delta);
    // Shows or hides controls with their labels and units.
    void ShowWithLabel(std::initializer_list<int> ids, bool on);
    // The shared label and unit of the bar and module heights show while either edit does.
    void SyncHeightLabel();

    struct DoubleField { int id; std::function<double&(CBarCodeFont&)> ref; };
    struct FlagField { int id; int flag; };
    struct IntField { int id; std::function<int&(CBarCodeFont&)> ref; };
    std::vector<DoubleField> m_doubles;
    std::vector<FlagField> m_flags;
    std::vector<IntField> m_ints;
    bool m_bLoading = false;
};

// What a text page's barcode button runs: edits text and record (BarCodeToText form) of a
// barcode of that type; true when the operator pressed OK and both were taken back.
bool EditBarCode(QWidget* parent, const QString& type, QString& text, QString& record);
