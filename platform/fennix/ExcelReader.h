#pragma once

// A reader of Excel workbooks in the binary .xls format, for list files whose fields are the
// columns of a sheet. The first row of the sheet names the fields; the rows below hold the
// values, data row 0 being the sheet's second row.
//
// Cells read as text: whole numbers without decimals, other numbers with up to 15 significant
// digits, dates and times as YYYY-MM-DD / HH:MM:SS, empty cells as "". A field name that
// several columns share means the first of them. Everything is read from the file when asked;
// a file that is not a workbook, a sheet that is not there or a row past the end is an error,
// never an empty value.

#include <QString>
#include <QStringList>

#include <memory>

class CExcelReader
{
public:
    CExcelReader();
    ~CExcelReader();
    CExcelReader(const CExcelReader&) = delete;
    CExcelReader& operator=(const CExcelReader&) = delete;

    // Opens path and selects the sheet of that name (the first sheet when sheet is empty).
    bool Open(const QString& path, const QString& sheet = QString());
    void Close();

    QStringList GetFieldNames() const { return m_fields; }
    // Data rows under the field row.
    int GetRowCount() const;
    // The value of field in data row row; false when either is not there.
    bool GetValue(int row, const QString& field, QString& value) const;

private:
    QString CellText(unsigned row, unsigned short col) const;

    const void* m_pHandle = nullptr;
    unsigned m_nRows = 0;
    unsigned short m_nCols = 0;
    QStringList m_fields;
};

// The field names of the sheet (the first sheet for an empty name) into fields; their count,
// or -1 when the file cannot be read as a workbook.
int gf_ReadFieldFromExcel(const QString& file, const QString& sheet, QStringList& fields);
