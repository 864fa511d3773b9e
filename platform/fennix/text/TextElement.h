#pragma once

// Elements of a variable text as a step record serialises them, each by itself.
// DynamicCreateTextElement makes an empty element of a kind, null for a kind without a class. Only
// the fixed text exists so far. They live in their own namespace: the text entity's own elements
// (VarText.h) carry the same names with other members.

#include <QString>

class CSerialParam;

namespace steprec {

enum TextElementType : qint16 {
    TEXTELEMENT_FIXED = 0,
};

class CTextElement
{
public:
    virtual ~CTextElement() = default;
    virtual qint16 GetType() const = 0;
    virtual bool Serialize(CSerialParam& ar) = 0;
};

// A fixed text.
class CTextElementStr : public CTextElement
{
public:
    qint16 GetType() const override { return TEXTELEMENT_FIXED; }
    bool Serialize(CSerialParam& ar) override;

    QString m_strText;
};

CTextElement* DynamicCreateTextElement(qint16 kind);

} // namespace steprec
