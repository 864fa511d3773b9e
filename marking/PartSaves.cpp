#include "marking/PartSaves.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/RunValues.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/TextSplit.h"
#include "platform/fennix/text/VarText.h"
#include "platform/zel1/PartDocSave.h"
#include "platform/zel1/RunRecord.h"
#include "platform/zel1/ZelDev.h"

#include <algorithm>

namespace {

// Every text of the document at any depth, hidden ones too (a text's children are its curves).
void CollectTexts(CEntity* ent, std::vector<CEntity*>& out)
{
    for (CEntity* c = ent->GetChildHead(); c; c = c->GetNext()) {
        if (gf_GetVarText(c))
            out.push_back(c);
        else
            CollectTexts(c, out);
    }
}

// What a text shows follows from its own fields, but for what its sources say now (the date).
QByteArray OwnFields(const CEntity* text)
{
    CRecordWriter w;
    text->WriteCommon(w);
    text->WriteOwn(w);
    w.WriteString(gf_GetVarText(text)->GetCurString());
    return w.GetData();
}

// A text as the file holds it. A plain variable text steps its value on once marked but shows
// it only when the next part takes it: the file shows the value it marks next.
std::shared_ptr<CEntity> FileCopy(const CEntity* text)
{
    std::shared_ptr<CEntity> copy(text->GetTreeCopy());
    if (auto* t = dynamic_cast<CEntText*>(copy.get()); t && t->m_bVarText && t->UpdateValue()) {
        t->RebuildAllStrCurve();
        t->UpdateBox(UPDATEBOX_TREE);
    }
    return copy;
}

// While a save writes the document the kept texts stand in the places of the live ones; the
// live ones go back however it ends.
class CTextsInPlace
{
public:
    explicit CTextsInPlace(const std::vector<std::pair<CEntity*, CEntity*>>& texts)
    {
        m_swapped.reserve(texts.size());
        for (const auto& [live, kept] : texts)
            if (kept->InsertBefore(live)) {
                live->Remove();
                m_swapped.emplace_back(live, kept);
            }
    }
    ~CTextsInPlace()
    {
        for (const auto& [live, kept] : m_swapped) {
            live->InsertBefore(kept);
            kept->Remove();
        }
    }
    CTextsInPlace(const CTextsInPlace&) = delete;
    CTextsInPlace& operator=(const CTextsInPlace&) = delete;

private:
    std::vector<std::pair<CEntity*, CEntity*>> m_swapped;
};

}

void CPartSaves::Begin(CFennix* doc, CZelDev* dev)
{
    End();
    if (!doc || !dev)
        return;
    m_pDoc = doc;
    m_pDev = dev;
    m_pieceNames = CTextSplitter::PieceNames(doc);
    m_nFirst = 0;
    m_nMarked = 0;
    m_nSaved = -1;
    m_bAsItStands = false;
    m_nNotedBase = 0;
    m_states.push_back(Take(nullptr));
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
    m_pieceNames.clear();
    m_states.clear();
    m_noted.clear();
}

bool CPartSaves::CanChange(const CEntity* text) const
{
    if (gf_GetVarText(text)->IsVariableText())
        return true;
    return !m_pieceNames.empty() && m_pieceNames.count(text->GetName());
}

CPartSaves::State CPartSaves::Take(const State* last) const
{
    State s;
    s.noted = m_nNotedBase + static_cast<long long>(m_noted.size());
    std::vector<CEntity*> texts;
    CollectTexts(m_pDoc, texts);
    s.count = texts.size();
    size_t before = 0;   // the last state's texts are in document order too
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!CanChange(texts[i]))
            continue;
        KeptText kept{texts[i], i, OwnFields(texts[i]), nullptr};
        while (last && before < last->texts.size() && last->texts[before].place < i)
            ++before;
        const KeptText* was = last && before < last->texts.size() ? &last->texts[before] : nullptr;
        if (was && was->place == i && was->text == kept.text && was->own == kept.own) {
            kept.own = was->own;   // shared, not held twice
            kept.copy = was->copy;
        } else {
            kept.copy = FileCopy(kept.text);
        }
        s.texts.push_back(std::move(kept));
    }
    return s;
}

void CPartSaves::PartWritten()
{
    if (m_pDoc)
        m_states.push_back(Take(m_states.empty() ? nullptr : &m_states.back()));
}

int CPartSaves::SaveState(const QString& path, const State& state) const
{
    // Each text kept stands where the document has it now: the same object, or the one a
    // step of the run put in its place.
    std::vector<CEntity*> now;
    CollectTexts(m_pDoc, now);
    const bool samePlaces = now.size() == state.count;
    std::vector<std::pair<CEntity*, CEntity*>> texts;
    texts.reserve(state.texts.size());
    for (const KeptText& k : state.texts) {
        if (samePlaces && now[k.place]->GetType() == k.copy->GetType())
            texts.emplace_back(now[k.place], k.copy.get());
        else if (const auto live = std::find(now.begin(), now.end(), k.text); live != now.end())
            texts.emplace_back(*live, k.copy.get());
    }
    const CTextsInPlace inPlace(texts);
    return gf_SaveRunningDoc(path);
}

int CPartSaves::Save(const QString& path)
{
    if (!m_pDoc)
        return gf_SaveDocAfterPart(path);
    if (m_bAsItStands) {
        if (const int r = gf_SaveRunningDoc(path))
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
    if (const int r = SaveState(path, state))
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
