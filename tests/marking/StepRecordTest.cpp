#include "marking/Step.h"
#include "marking/StepRecord.h"
#include "platform/fennix/records/SerialParam.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Bytes written by a serialise call.
QByteArray Write(const std::function<bool(CSerialParam&)>& write)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    CSerialParam ar(&buf, false);
    EXPECT_TRUE(write(ar));
    EXPECT_EQ(ar.GetError(), 0);
    return bytes;
}

// Reads the bytes; the serialiser's error code (0 on success) and whether the call succeeded.
struct ReadResult
{
    bool ok;
    int error;
    qint64 left;
};
ReadResult Read(QByteArray bytes, const std::function<bool(CSerialParam&)>& read)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    CSerialParam ar(&buf, true);
    const bool ok = read(ar);
    return {ok, ar.GetError(), buf.bytesAvailable()};
}

std::unique_ptr<CStepRecord> FilledRecord(qint16 kind)
{
    std::unique_ptr<CStepRecord> r(CreateStepRecord(kind));
    r->m_nValue = 100 + kind;
    switch (kind) {
    case 0: {
        auto* p = static_cast<CStepRecord0*>(r.get());
        p->m_points = {Pt2d(1.5, -2), Pt2d(3, 4.25)};
        p->m_nCount = 2;
        break;
    }
    case 1:
    case 2: {
        QByteArray items(3 * 24, '\0');
        for (int i = 0; i < items.size(); ++i)
            items[i] = char(i);
        if (kind == 1) {
            static_cast<CStepRecord1*>(r.get())->m_items = items;
            static_cast<CStepRecord1*>(r.get())->m_nCount = 3;
        } else {
            auto* p = static_cast<CStepRecord2*>(r.get());
            p->m_items = items;
            p->m_nCount = 3;
            p->m_nParam = -9;
            p->m_dParam = 0.125;
        }
        break;
    }
    case 3: static_cast<CStepRecord3*>(r.get())->m_nParam = 33; break;
    case 4: static_cast<CStepRecord4*>(r.get())->m_nParam[3] = 44; break;
    case 5: {
        auto* p = static_cast<CStepRecord5*>(r.get());
        p->m_nParam = 5;
        p->m_strName = QString::fromUtf8("Schritt ä");
        p->m_wParam[1] = -2;
        break;
    }
    case 6: static_cast<CStepRecord6*>(r.get())->m_dParam = 6.5; break;
    case 7: static_cast<CStepRecord7*>(r.get())->m_dParam[4] = 7.75; break;
    }
    return r;
}

TEST(StepRecordTest, EveryKindReadsBackAsWritten)
{
    for (qint16 kind = 0; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        auto r = FilledRecord(kind);
        const QByteArray bytes = Write([&](CSerialParam& ar) { return r->Serialize(ar); });
        std::unique_ptr<CStepRecord> back(CreateStepRecord(kind));
        const ReadResult res = Read(bytes, [&](CSerialParam& ar) { return back->Serialize(ar); });
        ASSERT_TRUE(res.ok);
        EXPECT_EQ(res.left, 0);
        EXPECT_EQ(back->m_nValue, 100 + kind);
        EXPECT_EQ(Write([&](CSerialParam& ar) { return back->Serialize(ar); }), bytes);
    }
    EXPECT_EQ(CreateStepRecord(8), nullptr);
    EXPECT_EQ(CreateStep(2), nullptr);
}

TEST(StepRecordTest, LevelsReadMoreOrFewerValuesThanTheyHave)
{
    // Kind 7 from a block of 11 values: nine fields filled, two dropped, the stream stays in step.
    const QByteArray bytes = Write([](CSerialParam& ar) {
        CStepRecord base(7);
        base.m_nValue = 1;
        bool ok = base.Serialize(ar) && ar.WriteRawI(11);
        for (int i = 0; i < 4; ++i)
            ok = ok && ar.WriteValueI(i + 1);
        for (int i = 0; i < 7; ++i)
            ok = ok && ar.WriteValueF(i + 0.5);
        return ok && ar.WriteValueI(77);
    });
    CStepRecord7 r7;
    qint32 after = 0;
    ASSERT_TRUE(Read(bytes, [&](CSerialParam& ar) {
        return r7.Serialize(ar) && ar.ReadParam() && (after = ar.GetValueI(), true);
    }).ok);
    EXPECT_EQ(r7.m_nParam[3], 4);
    EXPECT_DOUBLE_EQ(r7.m_dParam[4], 4.5);
    EXPECT_EQ(after, 77);

    // Kind 5 with a 150-character name and only two own values: the name is cut, the rest stays.
    CStepRecord5 r5;
    r5.m_wParam[0] = 9;
    const QByteArray named = Write([](CSerialParam& ar) {
        CStepRecord base(5);
        return base.Serialize(ar) && ar.WriteRawI(2) && ar.WriteValueI(3) && ar.WriteValueStr(QString(150, 'n'));
    });
    ASSERT_TRUE(Read(named, [&](CSerialParam& ar) { return r5.Serialize(ar); }).ok);
    EXPECT_EQ(r5.m_strName, QString(99, 'n'));
    EXPECT_EQ(r5.m_wParam[0], 9);
}

TEST(StepRecordTest, DamagedInputFailsWithItsCode)
{
    const auto recordWithBlock = [](int count, int bytes) {
        return Write([=](CSerialParam& ar) {
            CStepRecord base(0);
            QByteArray raw(bytes, '\0');
            return base.Serialize(ar) && ar.WriteRawI(2) && ar.WriteValueI(count)
                && ar.WriteValue(raw.constData(), raw.size());
        });
    };
    QByteArray negative = Write([](CSerialParam& ar) { return ar.WriteRawI(-1); });
    QByteArray hugeValues = Write([](CSerialParam& ar) { return ar.WriteRawI(0x7FFFFFFF) && ar.WriteValueI(1); });
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int error;
    };
    const Case cases[] = {
        {"empty", QByteArray(), 1},
        {"count cut short", QByteArray("\x02\x00", 2), 1},
        {"negative value count", negative, 5},
        {"huge value count", hugeValues, 1},
        {"block one byte short", recordWithBlock(2, 31), 1},
        {"block for another count", recordWithBlock(3, 32), 1},
        {"negative item count", recordWithBlock(-1, 0), 1},
        {"unknown value type", QByteArray("\x02\x00\x00\x00Z", 5), 1},
        {"text longer than the file", QByteArray("\x01\x00\x00\x00S\xFF\xFF\x00\x00", 9), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStepRecord0 r;
        const ReadResult res = Read(c.bytes, [&](CSerialParam& ar) { return r.Serialize(ar); });
        EXPECT_FALSE(res.ok);
        EXPECT_EQ(res.error, c.error);
        EXPECT_EQ(size_t(r.m_nCount), r.m_points.size());
    }

    // Without a stream every level fails with 3.
    CSerialParam none(nullptr, true);
    CStepEx ex;
    EXPECT_FALSE(ex.Serialize(none));
    EXPECT_EQ(none.GetError(), 3);
    CSerialParam noneW(nullptr, false);
    EXPECT_FALSE(ex.SerializeSubSteps(noneW));
    EXPECT_EQ(noneW.GetError(), 3);
}

TEST(StepRecordTest, RecordListKeepsWhatReadBeforeAFailure)
{
    CStep step;
    step.m_records.push_back(FilledRecord(3));
    step.m_records.push_back(FilledRecord(6));
    QByteArray bytes = Write([&](CSerialParam& ar) { return step.SerializeRecords(ar); });
    // The second record's kind becomes 9.
    const int second = 4 + 2 + int(Write([&](CSerialParam& ar) { return step.m_records[0]->Serialize(ar); }).size());
    bytes[second] = 9;
    CStep back;
    const ReadResult res = Read(bytes, [&](CSerialParam& ar) { return back.SerializeRecords(ar); });
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.error, 4);
    ASSERT_EQ(back.m_records.size(), 1u);
    EXPECT_EQ(static_cast<CStepRecord3*>(back.m_records[0].get())->m_nParam, 33);

    // A count the bytes cannot hold fails at once.
    const ReadResult huge = Read(Write([](CSerialParam& ar) { return ar.WriteRawI(0x7FFFFFFF); }),
                                 [&](CSerialParam& ar) { return back.SerializeRecords(ar); });
    EXPECT_EQ(huge.error, 1);
    CStepEx ex;
    const QByteArray tooMany = Write([](CSerialParam& ar) { return ar.WriteRawI(1000); });
    EXPECT_EQ(Read(tooMany, [&](CSerialParam& ar) { return ex.SerializeSubSteps(ar); }).error, 1);
    EXPECT_EQ(Read(tooMany, [&](CSerialParam& ar) { return ex.SerializeTextElements(ar); }).error, 1);
}

TEST(StepRecordTest, StepsRoundTripWithTheirListsAndFields)
{
    CStepEx ex;
    ex.SetName(QString(120, 'x'));
    EXPECT_EQ(ex.GetName().size(), 99);
    ex.m_nA = 1;
    ex.m_box = Box2d(-1, -2, 3, 4);
    ex.m_records.push_back(FilledRecord(0));
    ex.m_matrix.Move(5, 6);
    ex.m_nL = 26;
    ex.m_font.SetFontName(QString(40, 'f'));
    EXPECT_EQ(ex.m_font.GetFontName().size(), CBarCodeFont::FONTNAME_MAX);
    ex.m_font.SetFormat("YYMMDD");
    ex.m_font.m_dWidth = 56;
    ex.m_nM = 57;
    ex.m_hatch[2].m_dAutoRotateAngle = 84;
    ex.m_hatch[0].m_dLineReduction = 85;
    ex.m_hatch[2].m_nLoopNum = 96;
    auto* text = new steprec::CTextElementStr;
    text->m_strText = "lot 7";
    ex.m_elements.emplace_back(text);
    for (int i = 0; i < 2; ++i) {
        auto sub = std::make_unique<CSubStep>();
        sub->m_wValue = qint16(i + 1);
        sub->m_records.push_back(FilledRecord(qint16(5 + i)));
        ex.m_subSteps.push_back(std::move(sub));
    }
    const QByteArray bytes = Write([&](CSerialParam& ar) { return ex.Serialize(ar); });

    std::unique_ptr<CStep> back(CreateStep(1));
    const ReadResult res = Read(bytes, [&](CSerialParam& ar) { return back->Serialize(ar); });
    ASSERT_TRUE(res.ok);
    EXPECT_EQ(res.left, 0);
    auto* b = dynamic_cast<CStepEx*>(back.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_nKind, 1);
    EXPECT_EQ(b->GetName(), QString(99, 'x'));
    EXPECT_DOUBLE_EQ(b->m_box.y2, 4);
    EXPECT_DOUBLE_EQ(b->m_matrix.m[2][1], 6);
    EXPECT_EQ(b->m_font, ex.m_font);
    EXPECT_EQ(b->m_nM, 57);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b->m_hatch[i], ex.m_hatch[i]);
    ASSERT_EQ(b->m_elements.size(), 1u);
    EXPECT_EQ(static_cast<steprec::CTextElementStr*>(b->m_elements[0].get())->m_strText, "lot 7");
    ASSERT_EQ(b->m_subSteps.size(), 2u);
    EXPECT_EQ(b->m_subSteps[1]->m_wValue, 2);
    EXPECT_EQ(b->m_subSteps[1]->m_records[0]->GetKind(), 6);
    EXPECT_EQ(Write([&](CSerialParam& ar) { return b->Serialize(ar); }), bytes);

    // The plain step reads the same leading part.
    CStep plain;
    plain.m_records.push_back(FilledRecord(4));
    const QByteArray p = Write([&](CSerialParam& ar) { return plain.Serialize(ar); });
    std::unique_ptr<CStep> pb(CreateStep(0));
    ASSERT_TRUE(Read(p, [&](CSerialParam& ar) { return pb->Serialize(ar); }).ok);
    EXPECT_EQ(Write([&](CSerialParam& ar) { return pb->Serialize(ar); }), p);
}

} // namespace
