#include "platform/fennix/ExcelReader.h"

#include <QFile>

#include <freexl.h>

#include <cmath>

CExcelReader::CExcelReader() = default;

CExcelReader::~CExcelReader()
{
    Close();
}

void CExcelReader::Close()
{
    if (m_pHandle)
        freexl_close(m_pHandle);
    m_pHandle = nullptr;
    m_nRows = 0;
    m_nCols = 0;
    m_fields.clear();
}

bool CExcelReader::Open(const QString& path, const QString& sheet)
{
    Close();
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    if (freexl_open(name.constData(), &m_pHandle) != FREEXL_OK) {
        // The library may hand back a half-made handle on failure.
        if (m_pHandle)
            freexl_close(m_pHandle);
        m_pHandle = nullptr;
        return false;
    }
    unsigned sheets = 0;
    if (freexl_get_info(m_pHandle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        Close();
        return false;
    }
    int index = sheet.isEmpty() ? 0 : -1;
    for (unsigned i = 0; index < 0 && i < sheets && i < 0xFFFF; ++i) {
        const char* n = nullptr;
        if (freexl_get_worksheet_name(m_pHandle, static_cast<unsigned short>(i), &n) == FREEXL_OK && n
            && QString::fromUtf8(n) == sheet)
            index = int(i);
    }
    if (index < 0 || freexl_select_active_worksheet(m_pHandle, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_pHandle, &m_nRows, &m_nCols) != FREEXL_OK) {
        Close();
        return false;
    }
    for (unsigned short c = 0; m_nRows > 0 && c < m_nCols; ++c)
        m_fields.push_back(CellText(0, c));
    // Empty header cells at the end name nothing.
    while (!m_fields.isEmpty() && m_fields.last().isEmpty())
        m_fields.removeLast();
    return true;
}

int CExcelReader::GetRowCount() const
{
    return m_nRows > 0 ? int(m_nRows - 1) : 0;
}

QString CExcelReader::CellText(unsigned row, unsigned short col) const
{
    FreeXL_CellValue v;
    if (!m_pHandle || freexl_get_cell_value(m_pHandle, row, col, &v) != FREEXL_OK)
        return QString();
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE: {
        const double d = v.value.double_value;
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    default:
        return QString();
    }
}

bool CExcelReader::GetValue(int row, const QString& field, QString& value) const
{
    const int col = m_fields.indexOf(field);
    if (!m_pHandle || col < 0 || row < 0 || row >= GetRowCount())
        return false;
    value = CellText(unsigned(row) + 1, static_cast<unsigned short>(col));
    return true;
}

int gf_ReadFieldFromExcel(const QString& file, const QString& sheet, QStringList& fields)
{
    fields.clear();
    CExcelReader r;
    if (!r.Open(file, sheet))
        return -1;
    fields = r.GetFieldNames();
    return int(fields.size());
}
