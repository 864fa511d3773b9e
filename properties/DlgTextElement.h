#pragma once

// The text element dialog (template 15010): the kind of one element of a text with elements and
// its settings. Type 0 is a fixed text typed into edit 1430; types 1 to 8 are the element kinds
// 2 to 9 (kind = type + 1), each edited by the editor that gf_CreateElemEditor gives for it,
// shown in frame 3110. A kind without an editor has its radio disabled. The dialog never touches
// the document.
//
// Opener's protocol: SetFromElement (or the members) before DoModal; after IDOK MakeElement.
// An element of a kind without an editor is kept as it came in, so Modify can still change its
// flags. OK trims a fixed text; an editor that refuses its values (SaveToElement false, after
// its own message) keeps the dialog open. The three flags are taken for every type, also when
// their boxes are hidden; "User name" and "Change Line character" exclude each other.

#include "properties/ElemEditor.h"

#include "platform/ui/Dialog.h"

#include <array>
#include <memory>

class CDlgTextElement : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 15010;
    static constexpr int TYPE_COUNT = 9;
    enum CtrlId {
        IDC_TYPEGROUP = 1001,
        IDC_FIXEDTEXT = 1128,
        IDC_TEXT_CAPTION = 1348,
        IDC_TEXT = 1430,
        IDC_FRAME = 3110,
        IDC_USERNAME = 3157,
        IDC_NOLEADZERO = 3131,
        IDC_CHANGELINE = 3187,
    };
    // Radio ids by type index.
    static constexpr int TYPE_RADIOS[TYPE_COUNT] = {1128, 1261, 1262, 1263, 1264, 3117, 3116, 3140, 3141};

    // The editors come from make (gf_CreateElemEditor unless another source is given).
    using EditorFactory = std::unique_ptr<CElemEditor> (*)(int kind);
    explicit CDlgTextElement(QWidget* parent = nullptr, EditorFactory make = &gf_CreateElemEditor);
    ~CDlgTextElement() override;

    int m_nType = 0;
    QString m_strText = QStringLiteral("TEXT");
    quint16 m_nFlags = 0;

    // The element of a type's editor (null for type 0 and for kinds without an editor).
    CTextElement* GetEditorElement(int type) const;
    bool HasEditor(int type) const;
    // Type, text or editor element and flags from e; a kind outside 1..9 leaves the defaults.
    void SetFromElement(const CTextElement& e);
    // The element the dialog describes (after IDOK); null when none can be made.
    std::unique_ptr<CTextElement> MakeElement() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void SetTexts();
    void OnTypeChange();
    void OnUserName();
    void OnChangeLine();
    int ReadType() const;

    std::array<std::unique_ptr<CElemEditor>, TYPE_COUNT> m_editors;
    std::array<QWidget*, TYPE_COUNT> m_editorWnds{};
    // An element of a kind without an editor, kept as it came in.
    std::unique_ptr<CTextElement> m_pKept;
};
