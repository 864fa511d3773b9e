#include "marking/PartSaves.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/RunValues.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/VarText.h"
#include "platform/zel1/ZelDev.h"

#include <algorithm>
#include <memory>

namespace {

// Texts are what a run changes in place: their values step, split texts hand pieces on.
bool HoldsText(const CEntity* ent)
{
    if (gf_GetVarText(ent))
        return true;
    for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        if (HoldsText(c))
            return true;
    return false;
}

// A plain variable text steps its value on once marked but shows it only when the next part
// takes it: the saved copy shows the value it marks next.
bool ShowsLastValue(const CEntity* ent)
{
    if (const auto* t = dynamic_cast<const CEntText*>(ent))
        return t->m_bVarText != 0;
    for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        if (ShowsLastValue(c))
            return true;
    return false;
}

void ShowNextValues(CEntity* ent)
{
    if (auto* t = dynamic_cast<CEntText*>(ent)) {
        if (t->m_bVarText && t->UpdateValue()) {
            t->RebuildAllStrCurve();
            t->UpdateBox(UPDATEBOX_TREE);
        }
        return;
    }
    for (CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        ShowNextValues(c);
    ent->UpdateBox(UPDATEBOX_SELF);
}

}

void CPartSaves::Begin(CFennix* doc, CZelDev* dev)
{
    End();
    if (!doc || !dev)
        return;
    m_pDoc = doc;
    m_pDev = dev;
    m_nFirst = 0;
    m_nMarked = 0;
    m_nSaved = -1;
    m_bAsItStands = false;
    m_nNotedBase = 0;
    m_states.push_back(Take());
    dev->SetValueWatch([this](const CEntity* text, const QString& label, const QStringList* values) {
        m_noted.push_back({text, label, values ? *values : QStringList(), values != nullptr});
    });
}

void CPartSaves::End()
{
    if (m_pDev)
        m_pDev->SetValueWatch(nullptr);
    m_pDoc = nullptr;
    m_pDev = nullptr;
    m_states.clear();
    m_noted.clear();
}

CPartSaves::State CPartSaves::Take() const
{
    State s;
    s.noted = m_nNotedBase + static_cast<long long>(m_noted.size());
    for (const CEntity* ent = m_pDoc->GetChildHead(); ent; ent = ent->GetNext()) {
        if (!HoldsText(ent))
            continue;
        std::unique_ptr<CEntity> shown;
        if (ShowsLastValue(ent)) {
            shown.reset(ent->GetTreeCopy());
            ShowNextValues(shown.get());
        }
        QByteArray record;
        // One that cannot be written is left to the save, which fails on it.
        if (GetTlxEntityRecord(shown ? shown.get() : ent, record))
            s.records.emplace(ent, std::move(record));
    }
    return s;
}

void CPartSaves::PartWritten()
{
    if (m_pDoc)
        m_states.push_back(Take());
}

int CPartSaves::Save(const QString& path)
{
    if (!m_pDoc)
        return SaveTlxFile(path, QString(), QString(), QString(), 0);
    if (m_bAsItStands) {
        if (const int r = SaveTlxFile(path, QString(), QString(), QString(), 0))
            return r;
        m_pDoc->GetRunValues().Clear();
        return 0;
    }
    // No save goes back before the parts marked, whether this one works or not: what went
    // before is dropped, so that a run whose saves fail keeps no more than its parts ahead.
    const int at = std::clamp(m_nMarked - m_nFirst, 0, static_cast<int>(m_states.size()) - 1);
    m_states.erase(m_states.begin(), m_states.begin() + at);
    m_nFirst += at;
    const State& state = m_states.front();
    while (m_nNotedBase < state.noted && !m_noted.empty()) {
        m_noted.pop_front();
        ++m_nNotedBase;
    }
    if (const int r = SaveTlxFile(path, QString(), QString(), QString(), 0, &state.records))
        return r;
    m_nSaved = m_nFirst;
    // The file holds the values used up to here; the record keeps those of later parts.
    CRunValues& values = m_pDoc->GetRunValues();
    values.Clear();
    for (const Noted& n : m_noted) {
        if (n.used)
            values.Used(n.text, n.label, n.values);
        else
            values.TakenBack(n.text);
    }
    return 0;
}
