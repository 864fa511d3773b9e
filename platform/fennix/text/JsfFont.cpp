#include "platform/fennix/text/JsfFont.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

constexpr char MAGIC[4] = {'T', 'J', 'S', 'F'};
constexpr int NAME_BYTES = 28;
constexpr int STROKE_HEAD = 3;
constexpr int POINT_BYTES = 8;

quint32 U32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

quint16 U16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

float F32(const char* p)
{
    const quint32 v = U32(p);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

void PutU32(QByteArray& b, quint32 v)
{
    char p[4];
    qToLittleEndian(v, p);
    b.append(p, 4);
}

void PutU16(QByteArray& b, quint16 v)
{
    char p[2];
    qToLittleEndian(v, p);
    b.append(p, 2);
}

void PutF32(QByteArray& b, float f)
{
    quint32 v;
    std::memcpy(&v, &f, sizeof v);
    PutU32(b, v);
}

} // namespace

int IsJsfFont(const QByteArray& data, JSF_FontHeader& h)
{
    if (data.size() < JSF_HEADER_SIZE || std::memcmp(data.constData(), MAGIC, 4) != 0)
        return 0;
    const char* p = data.constData();
    JSF_FontHeader r;
    r.m_nVersion = U32(p + 4);
    r.m_nKind = U32(p + 8);
    r.m_fDesignHeight = F32(p + 12);
    r.m_fWideAdvance = F32(p + 16);
    r.m_fNarrowAdvance = F32(p + 20);
    r.m_nMaxCode = U32(p + 24);
    r.m_nTablePos = U32(p + 28);
    r.m_nAdvancePos = U32(p + 32);
    r.m_strName = QString::fromUtf8(p + 36, int(qstrnlen(p + 36, NAME_BYTES)));
    if (r.m_nVersion < 1 || (r.m_nKind != JSF_KIND_STROKE && r.m_nKind != JSF_KIND_DOTMATRIX)
        || !(r.m_fDesignHeight > 0.0f) || !std::isfinite(r.m_fDesignHeight) || !std::isfinite(r.m_fNarrowAdvance)
        || !std::isfinite(r.m_fWideAdvance))
        return 0;
    // Both tables must lie inside the file; 64-bit sums, so a huge code cannot wrap.
    const qint64 tableBytes = (qint64(r.m_nMaxCode) + 1) * 4;
    if (r.m_nTablePos < JSF_HEADER_SIZE || qint64(r.m_nTablePos) + tableBytes > data.size())
        return 0;
    if (r.m_nAdvancePos && (r.m_nAdvancePos < JSF_HEADER_SIZE || qint64(r.m_nAdvancePos) + tableBytes > data.size()))
        return 0;
    h = r;
    return 1;
}

bool ReadJsfGlyph(const QByteArray& data, const JSF_FontHeader& h, quint32 code, JsfGlyph& out, bool* headCut)
{
    out = JsfGlyph();
    if (headCut)
        *headCut = false;
    if (code > h.m_nMaxCode)
        return false;
    const char* p = data.constData();
    const qint64 size = data.size();
    const qint64 slot = qint64(h.m_nTablePos) + qint64(code) * 4;
    if (slot + 4 > size)
        return false;
    if (h.m_nAdvancePos && qint64(h.m_nAdvancePos) + qint64(code) * 4 + 4 <= size) {
        const float adv = F32(p + h.m_nAdvancePos + qint64(code) * 4);
        out.m_dAdvance = std::isfinite(adv) && adv >= 0.0f ? adv : 0.0;
    }
    qint64 pos = U32(p + slot);
    if (pos == 0 || pos + 2 > size)
        return false;
    const int strokes = U16(p + pos);
    pos += 2;
    for (int s = 0; s < strokes; ++s) {
        if (pos + STROKE_HEAD > size) {
            if (headCut)
                *headCut = true;
            break;
        }
        JsfStroke st;
        st.m_nKind = quint8(p[pos]);
        const int count = U16(p + pos + 1);
        pos += STROKE_HEAD;
        if (pos + qint64(count) * POINT_BYTES > size)
            break;
        if (st.m_nKind == JSF_POINTS || st.m_nKind == JSF_LINESTRIP || st.m_nKind == JSF_LINESTRIP2) {
            st.m_pts.reserve(size_t(count));
            for (int k = 0; k < count; ++k) {
                const float x = F32(p + pos + k * POINT_BYTES), y = F32(p + pos + k * POINT_BYTES + 4);
                if (std::isfinite(x) && std::isfinite(y) && std::abs(x) < 1e6f && std::abs(y) < 1e6f)
                    st.m_pts.emplace_back(x, y);
            }
            if (!st.m_pts.empty())
                out.m_strokes.push_back(std::move(st));
        }
        pos += qint64(count) * POINT_BYTES;
    }
    return true;
}

QByteArray WriteJsfFont(const JSF_FontHeader& h, const std::map<quint32, JsfGlyph>& glyphs)
{
    const quint32 maxCode = glyphs.empty() ? 0 : glyphs.rbegin()->first;
    const quint32 tablePos = JSF_HEADER_SIZE;
    const quint32 advPos = tablePos + (maxCode + 1) * 4;
    QByteArray b;
    b.append(MAGIC, 4);
    PutU32(b, 1);
    PutU32(b, h.m_nKind);
    PutF32(b, h.m_fDesignHeight);
    PutF32(b, h.m_fWideAdvance);
    PutF32(b, h.m_fNarrowAdvance);
    PutU32(b, maxCode);
    PutU32(b, tablePos);
    PutU32(b, advPos);
    QByteArray name = h.m_strName.toUtf8().left(NAME_BYTES - 1);
    name.append(QByteArray(NAME_BYTES - name.size(), '\0'));
    b.append(name);
    const qsizetype tableAt = b.size();
    b.append(QByteArray(qsizetype(maxCode + 1) * 4, '\0'));
    for (quint32 c = 0; c <= maxCode; ++c) {
        auto it = glyphs.find(c);
        PutF32(b, it == glyphs.end() ? 0.0f : float(it->second.m_dAdvance));
    }
    for (const auto& [code, g] : glyphs) {
        qToLittleEndian(quint32(b.size()), b.data() + tableAt + qsizetype(code) * 4);
        PutU16(b, quint16(std::min<size_t>(g.m_strokes.size(), 0xFFFF)));
        for (size_t s = 0; s < g.m_strokes.size() && s < 0xFFFF; ++s) {
            const JsfStroke& st = g.m_strokes[s];
            b.append(char(st.m_nKind));
            const size_t n = std::min<size_t>(st.m_pts.size(), 0xFFFF);
            PutU16(b, quint16(n));
            for (size_t k = 0; k < n; ++k) {
                PutF32(b, float(st.m_pts[k].x));
                PutF32(b, float(st.m_pts[k].y));
            }
        }
    }
    return b;
}
