// Fuzz entry for the marking-step reader (CStepEx, whose levels hold every record kind, text
// elements and sub-steps) and the network-mark command scanner. The first input byte chooses the
// parser; the rest is its input.
//
// Built with -fsanitize=fuzzer this is a libFuzzer target (step_fuzz). Built with STEP_FUZZ_SMOKE
// it is a plain program (step_fuzz_smoke) that feeds every cut and bit flip of a seed step and
// random mutations from a fixed seed. A crash or a runaway allocation is the failure.

#include "marking/NetMarkSocket.h"
#include "marking/Step.h"
#include "platform/fennix/records/SerialParam.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1) {
        long sum = 0;
        CNetMarkSocket::ScanCommands(bytes, [&](qint32 v) { sum += v; return true; });
        return bytes.size() < CNetMarkSocket::COMMAND_SIZE ? 0 : 1;
    }
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    CSerialParam ar(&buf, true);
    std::unique_ptr<CStep> step(CreateStep(qint16(data[0] >> 1 & 1)));
    step->Serialize(ar);
    return 0;
}

#ifdef STEP_FUZZ_SMOKE

#include "fuzz/SmokeWatchdog.h"

namespace {

QByteArray SeedStep()
{
    CStepEx ex;
    ex.SetName("seed");
    for (qint16 k = 0; k <= 7; ++k)
        ex.m_records.emplace_back(CreateStepRecord(k));
    auto* r0 = static_cast<CStepRecord0*>(ex.m_records[0].get());
    r0->m_points = {Pt2d(1, 2)};
    r0->m_nCount = 1;
    auto* r1 = static_cast<CStepRecord1*>(ex.m_records[1].get());
    r1->m_items = QByteArray(24, 'i');
    r1->m_nCount = 1;
    ex.m_elements.emplace_back(steprec::DynamicCreateTextElement(steprec::TEXTELEMENT_FIXED));
    auto sub = std::make_unique<CSubStep>();
    sub->m_records.emplace_back(CreateStepRecord(5));
    ex.m_subSteps.push_back(std::move(sub));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    CSerialParam ar(&buf, false);
    ex.Serialize(ar);
    return QByteArray(1, '\x02') + bytes;
}

constexpr unsigned kHangSeconds = 20;

void Run(const QByteArray& b, long& count)
{
    smoke::Run(b, count, kHangSeconds);
}

} // namespace

int main()
{
    const QByteArray seed = SeedStep();
    smoke::Arm("step_fuzz");
    long count = 0;
    smoke::BeginPhase(2);
    for (qsizetype n = 0; n <= seed.size(); ++n)
        Run(seed.left(n), count);
    for (qsizetype bit = 8; bit < seed.size() * 8; ++bit) {
        QByteArray b = seed;
        b[bit / 8] = char(b[bit / 8] ^ (1 << (bit % 8)));
        Run(b, count);
    }
    std::mt19937 rng(20261212);
    smoke::BeginPhase(1);
    for (int i = 0; i < 3000; ++i) {
        QByteArray b = seed;
        for (int k = 0, n = 1 + int(rng() % 8); k < n; ++k) {
            const qsizetype at = 1 + qsizetype(rng() % quint32(b.size() - 1));
            switch (rng() % 3) {
            case 0: b[at] = char(rng()); break;
            case 1: b[at] = char(0xFF); break;
            default: b.insert(at, QByteArray(int(rng() % 16), char(rng()))); break;
            }
        }
        b[0] = char(rng() % 4);
        Run(b, count);
    }
    return smoke::Finish("step_fuzz", count);
}

#endif
