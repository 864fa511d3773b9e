#include "app/PosFile.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/Entity.h"

#include <QDir>

#include <cmath>

namespace {

constexpr double FLAT = 0.000001;

QString ParamIniPath()
{
    return QDir(gf_GetWorkPath()).filePath(QStringLiteral("NJparam.ini"));
}

// A missing or unreadable number must not read as 0: that would collapse the picks.
bool ReadNumber(const CQIniFile& ini, const char* section, const char* key, double* out)
{
    const QString text = ini.GetValue(QString::fromLatin1(section), QString::fromLatin1(key)).trimmed();
    bool ok = false;
    *out = text.toDouble(&ok);
    return ok && std::isfinite(*out);
}

} // namespace

bool CPosFile::Write(const QString& path, const Box2d& box)
{
    CQIniFile ini;
    ini.SetPath(path);
    ini.SetValueF(QStringLiteral("POS"), QStringLiteral("X"), box.x1, 1);
    ini.SetValueF(QStringLiteral("POS"), QStringLiteral("Y"), box.y1, 1);
    ini.SetValueF(QStringLiteral("SIZE"), QStringLiteral("X"), box.Width(), 1);
    ini.SetValueF(QStringLiteral("SIZE"), QStringLiteral("Y"), box.Height(), 1);
    return ini.WriteFile() != 0;
}

bool CPosFile::Read(const QString& path, const Box2d& box, Values* out, QString* error)
{
    CQIniFile ini(path);
    if (!ini.ReadFile()) {
        *error = gf_Str(QStringLiteral("POSFILE_NOREAD"), QStringLiteral("Cannot read the position file %1."))
                     .arg(path);
        return false;
    }
    Values v;
    if (!ReadNumber(ini, "POS", "X", &v.x) || !ReadNumber(ini, "POS", "Y", &v.y)
        || !ReadNumber(ini, "SIZE", "X", &v.w) || !ReadNumber(ini, "SIZE", "Y", &v.h)) {
        *error = gf_Str(QStringLiteral("POSFILE_BADKEY"),
                        QStringLiteral("The position file %1 lacks a position or a size."))
                     .arg(path);
        return false;
    }
    // A flat direction of the pick is only moved, so its size in the file does not count there
    // (a file saved from a flat pick holds 0 and must apply back).
    const bool badW = box.Width() > FLAT ? v.w <= FLAT : v.w < 0.0;
    const bool badH = box.Height() > FLAT ? v.h <= FLAT : v.h < 0.0;
    if (badW || badH) {
        *error = gf_Str(QStringLiteral("POSFILE_BADSIZE"),
                        QStringLiteral("The position file %1 holds a size that is not above 0."))
                     .arg(path);
        return false;
    }
    // Finite values can still put the pick where no entity goes (1e308): the entities would
    // refuse the move one by one and nothing would change.
    const CMatrix2d m = Place(box, v).m;
    if (!CEntity::IsMatrixInRange(m) || !CEntity::IsPtInRange(Pt2d(box.x1, box.y1) * m)
        || !CEntity::IsPtInRange(Pt2d(box.x2, box.y2) * m)) {
        *error = PlaceRefused(path);
        return false;
    }
    *out = v;
    return true;
}

QString CPosFile::PlaceRefused(const QString& path)
{
    return gf_Str(QStringLiteral("POSFILE_BADPLACE"),
                  QStringLiteral("The position file %1 puts the picked objects where they cannot be placed."))
        .arg(path);
}

CPosFile::Placement CPosFile::Place(const Box2d& box, const Values& v)
{
    const double width = box.Width();
    const double height = box.Height();
    const double fx = width > FLAT ? v.w / width : 1.0;
    const double fy = height > FLAT ? v.h / height : 1.0;
    Placement p;
    p.m.Move(v.x - box.x1, v.y - box.y1);
    if (std::fabs(fx - 1.0) > FLAT || std::fabs(fy - 1.0) > FLAT) {
        CMatrix2d s;
        s.Scale(v.x, v.y, fx, fy);
        p.m = p.m * s;
        p.mode = 255;
    }
    return p;
}

QString CPosFile::Folder(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString CPosFile::LastFolder()
{
    CQIniFile ini(ParamIniPath());
    ini.ReadFile();
    return ini.GetValue(QStringLiteral("PARAM"), QStringLiteral("strLastPosFolder"));
}

bool CPosFile::Remember(const QString& path)
{
    CQIniFile ini(ParamIniPath());
    ini.ReadFile();
    ini.SetValue(QStringLiteral("PARAM"), QStringLiteral("strLastPosFolder"), Folder(path), 1);
    ini.SetValue(QStringLiteral("PARAM"), QStringLiteral("strLastPosFile"), path, 1);
    return ini.WriteFile() != 0;
}
