#pragma once

// A reader of Excel workbooks in the binary .xls format, for list files whose fields are the
// columns of a sheet. The first row of the sheet names the fields; the rows below hold the
// values, data row 0 being the sheet's second row.
//
// Cells read as text: whole numbers without decimals, other numbers with up to 15 significant
// digits, dates and times as YYYY-MM-DD / HH:MM:SS, empty cells as "". A field name that
// several columns share means the first of them. A file that is not a workbook, a sheet that is
// not there or a row past the end is an error, never an empty value.
//
// Open reads the whole sheet at once. Only a regular file of up to 64 MB is read; its compound
// file header is checked before the spreadsheet library sees it, and the library runs in a
// process of its own for at most 10 seconds, so a damaged or hostile workbook gives an error
// (GetError) and never stops the program.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class CExcelReader
{
public:
    CExcelReader();
    ~CExcelReader();
    CExcelReader(const CExcelReader&) = delete;
    CExcelReader& operator=(const CExcelReader&) = delete;

    // Opens path and reads the sheet of that name (the first sheet when sheet is empty).
    bool Open(const QString& path, const QString& sheet = QString());
    void Close();
    // Why the last Open failed, for the operator: names the file.
    QString GetError() const { return m_strError; }

    QStringList GetFieldNames() const { return m_fields; }
    // Data rows under the field row.
    int GetRowCount() const;
    // The value of field in data row row; false when either is not there.
    bool GetValue(int row, const QString& field, QString& value) const;

private:
    // Takes the reading process's cells; false when the answer does not hold them whole.
    bool TakeAnswer(const QByteArray& answer);
    QString CellText(unsigned row, unsigned short col) const;

    QByteArray m_answer;              // the cells, row by row
    std::vector<quint32> m_cellAt;    // where each cell starts in m_answer
    unsigned m_nRows = 0;
    unsigned short m_nCols = 0;
    QStringList m_fields;
    QString m_strError;
};

// The field names of the sheet (the first sheet for an empty name) into fields; their count,
// or -1 when the file cannot be read as a workbook.
int gf_ReadFieldFromExcel(const QString& file, const QString& sheet, QStringList& fields);
