#include "platform/fennix/text/TextElement.h"

#include "platform/fennix/records/SerialParam.h"

namespace steprec {

bool CTextElementStr::Serialize(CSerialParam& ar)
{
    if (!ar.IsLoading())
        return ar.WriteValueStr(m_strText);
    if (!ar.ReadParam())
        return false;
    m_strText = ar.GetValueStr();
    return true;
}

CTextElement* DynamicCreateTextElement(qint16 kind)
{
    switch (kind) {
    case TEXTELEMENT_FIXED:
        return new CTextElementStr;
    default:
        return nullptr;
    }
}

} // namespace steprec
