#include "platform/fennix/camera/CameraCalib.h"
#include "platform/gometa/UnitScale.h"

#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/ValueCheck.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {
std::atomic<CCameraCalib*> g_calib{nullptr};
const QString SECTION = QStringLiteral("CALIBRATION");
// The pixel table's bound (16 bytes a pixel): well above every camera of the type table.
constexpr qint64 MAX_PIXELS = 32LL * 1024 * 1024;
constexpr int MIN_GRID = 2;
constexpr int MAX_GRID = 99;
// Work-area coordinates and lengths, mm: the document's range.
constexpr double MAX_COORD = 1.0e7;
constexpr double MIN_SPACING = 1.0e-6;
} // namespace

CCameraCalib* GetCameraCalib()
{
    return g_calib.load();
}

void SetCameraCalib(CCameraCalib* calib)
{
    g_calib.store(calib);
}

CCameraCalib::CCameraCalib() = default;

CCameraCalib::~CCameraCalib()
{
    Reset();
}

void CCameraCalib::Reset()
{
    m_bCalibrated = 0;
    m_nImageWidth = 0;
    m_nImageHeight = 0;
    m_nRows = 0;
    m_nCols = 0;
    m_nHorDist = 10;
    m_nVerDist = 10;
    m_nodes.clear();
    m_pMap.reset();
}

Pt2d CCameraCalib::NodeToGrid(int entry) const
{
    return m_pMap->ImageToGrid(m_nodes[size_t(2 * entry)], m_nodes[size_t(2 * entry + 1)]);
}

int CCameraCalib::ReadCalibFile(const QString& path)
{
    Reset();
    m_strError.clear();
    CQIniFile ini(path);
    if (!ini.ReadFile())
        return 0;
    const QString flag = ini.GetValue(SECTION, QStringLiteral("bIsCalibrate"));
    m_bCalibrated = (flag == QLatin1String("True") || flag == QLatin1String("1")) ? 1 : 0;
    if (!m_bCalibrated)
        return 1;
    m_nImageWidth = ini.GetValueI(SECTION, QStringLiteral("ImageWidth"));
    m_nImageHeight = ini.GetValueI(SECTION, QStringLiteral("ImageHeight"));
    m_nRows = ini.GetValueI(SECTION, QStringLiteral("row"));
    m_nCols = ini.GetValueI(SECTION, QStringLiteral("col"));
    m_nHorDist = ini.GetValueI(SECTION, QStringLiteral("HorDist"));
    m_nVerDist = ini.GetValueI(SECTION, QStringLiteral("VerDist"));
    m_dCenterX = ini.GetValueF(SECTION, QStringLiteral("CENTERX"));
    m_dCenterY = ini.GetValueF(SECTION, QStringLiteral("CENTERY"));
    m_dSpacingX = ini.GetValueF(SECTION, QStringLiteral("SPACINGX"));
    m_dSpacingY = ini.GetValueF(SECTION, QStringLiteral("SPACINGY"));
    // The first value outside its range is named; the calibration is then not used.
    auto refuse = [&](const char* key, double v, const ValueRange& range) {
        if (range.Holds(v))
            return false;
        m_strError = gf_RefusedValueText(path, QString::fromLatin1(key),
                                         ini.GetValue(SECTION, QString::fromLatin1(key)).trimmed(), range);
        return true;
    };
    const ValueRange grid{MIN_GRID, MAX_GRID};
    if (refuse("row", m_nRows, grid) || refuse("col", m_nCols, grid))
        return 0;
    // A picture size the pixel table cannot hold is no calibration.
    if (refuse("ImageWidth", m_nImageWidth, ValueRange{1, double(MAX_PIXELS)})
        || refuse("ImageHeight", m_nImageHeight, ValueRange{1, double(MAX_PIXELS / m_nImageWidth)})
        // Node distances and the plate's place and pitch as a picture and the work area can have them.
        || refuse("HorDist", m_nHorDist, ValueRange{1, double(m_nImageWidth)})
        || refuse("VerDist", m_nVerDist, ValueRange{1, double(m_nImageHeight)})
        || refuse("CENTERX", m_dCenterX, ValueRange{-MAX_COORD, MAX_COORD})
        || refuse("CENTERY", m_dCenterY, ValueRange{-MAX_COORD, MAX_COORD})
        || refuse("SPACINGX", m_dSpacingX, ValueRange{MIN_SPACING, MAX_COORD})
        || refuse("SPACINGY", m_dSpacingY, ValueRange{MIN_SPACING, MAX_COORD})) {
        Reset();
        return 0;
    }
    m_nodes.assign(size_t(2 * m_nRows * m_nCols), 0.0);
    // A node is a point measured in the picture.
    const ValueRange inX{0, double(m_nImageWidth)}, inY{0, double(m_nImageHeight)};
    for (int c = 0; c < m_nCols; ++c) {
        for (int r = 0; r < m_nRows; ++r) {
            const QString key = QStringLiteral("R%1_C%2_").arg(c).arg(r);
            const size_t e = size_t(c * m_nRows + r);
            m_nodes[2 * e] = ini.GetValueF(SECTION, key + QLatin1Char('X'));
            m_nodes[2 * e + 1] = ini.GetValueF(SECTION, key + QLatin1Char('Y'));
            if (refuse(qPrintable(key + QLatin1Char('X')), m_nodes[2 * e], inX)
                || refuse(qPrintable(key + QLatin1Char('Y')), m_nodes[2 * e + 1], inY)) {
                Reset();
                return 0;
            }
        }
    }
    auto map = std::make_unique<CCalibMap>();
    map->Init(m_nImageHeight, m_nImageWidth, m_nRows, m_nCols, m_nHorDist, m_nVerDist);
    if (!map->Build(m_nodes.data())) {
        Reset();
        return 0;
    }
    map->BuildPixelMap();
    m_pMap = std::move(map);

    const Pt2d centre = NodeToGrid(m_nRows * m_nCols / 2);
    const Pt2d leftMid = NodeToGrid(m_nRows / 2);
    const Pt2d topMid = NodeToGrid((m_nCols / 2) * m_nRows);
    // A degenerate measurement keeps the previous scale rather than an infinite one.
    if (std::fabs(centre.x - leftMid.x) > 0)
        m_dScaleX = (m_nCols / 2) * m_dSpacingX / std::fabs(centre.x - leftMid.x);
    if (std::fabs(centre.y - topMid.y) > 0)
        m_dScaleY = (m_nRows / 2) * m_dSpacingY / std::fabs(centre.y - topMid.y);
    const Pt2d first = NodeToGrid(0);
    const Pt2d last = NodeToGrid((m_nCols - 1) * m_nRows + m_nRows - 1);
    m_nLeft = int(first.x + 0.5);
    m_nTop = int(first.y + 0.5);
    m_nRight = int(last.x + 0.5);
    m_nBottom = int(last.y + 0.5);
    return 1;
}

void CCameraCalib::RectifyFrame(int width, int height, int bits, unsigned char* frame) const
{
    if (!m_bCalibrated || !m_pMap || !frame || width != m_nImageWidth || height != m_nImageHeight)
        return;
    if (bits != 8 && bits != 24)
        return;
    const int stride = (width * bits + 31) / 32 * 4;
    const size_t size = size_t(height) * size_t(stride);
    std::vector<unsigned char> copy(frame, frame + size);
    m_pMap->Remap(copy.data(), frame, stride, bits, m_nLeft, m_nTop, m_nRight, m_nBottom);
}

void CCameraCalib::ScaleLengths(double f)
{
    for (double* v : {&m_dCenterX, &m_dCenterY, &m_dSpacingX, &m_dSpacingY, &m_dScaleX, &m_dScaleY})
        *v = gb_ScaleLength(*v, f);
}

int CCameraCalib::GetFieldCorners(Pt2d& c1, Pt2d& c2) const
{
    if (!m_bCalibrated || !m_pMap)
        return 0;
    const Pt2d c = NodeToGrid(m_nRows * m_nCols / 2);
    c1 = Pt2d(m_dCenterX - c.x * m_dScaleX, m_dCenterY - (m_nImageHeight - c.y) * m_dScaleY);
    c2 = Pt2d(m_dCenterX + (m_nImageWidth - c.x) * m_dScaleX, m_dCenterY + c.y * m_dScaleY);
    return 0;
}
