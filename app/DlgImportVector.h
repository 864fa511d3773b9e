#pragma once

// The vector-file import dialog: the import base with the vector filter, a 200 x 200 preview
// drawn by the document-preview renderer, and box 3161 "dxf file unit is inch" kept in the
// configuration. A preview never holds the dialog up: a file past PREVIEW_MAX_BYTES, or a read
// past PREVIEW_BUDGET_MS, shows no picture; a file that cannot be read keeps the last one.

#include "app/DlgImportFileBase.h"

class CDlgImportVector : public CDlgImportFileBase
{
    Q_OBJECT

public:
    static constexpr int PREVIEW_SIDE = 200;
    static constexpr qint64 PREVIEW_MAX_BYTES = 8LL << 20;
    static constexpr int PREVIEW_BUDGET_MS = 1500;

    explicit CDlgImportVector(QWidget* parent = nullptr);

    bool IsDxfUnitInch() const { return m_bDxfInch != 0; }
    // The rows of the filter, in order.
    static const FilterRow* GetFilterRows(int& count);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadPreview(const QString& path) override;
    void SaveBoxes() override;

private:
    int m_bDxfInch = 0;
};
