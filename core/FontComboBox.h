#pragma once

// The font list of the text pages and its preview. While the list is open, the preview window
// draws its sample string in the font under the mouse (the font manager's own outlines, so
// stroke, SHX and dot-matrix fonts look as they will mark). With the beside placement the preview
// stands to the right of the open list; otherwise below the closed box.

#include <QComboBox>
#include <QPainterPath>
#include <QWidget>

class CTextPreviewWnd : public QWidget
{
    Q_OBJECT

public:
    // A top-most tool popup with a border, hidden until a list shows it.
    CTextPreviewWnd();

    QString m_strSample;

    // The font shown; an unknown name draws nothing.
    void SetFontName(const QString& name);
    QString GetFontName() const { return m_strFont; }
    // The sample's outlines in font units (Y up), the first line only; empty without a font
    // manager or font.
    static QPainterPath SamplePath(const QString& font, const QString& sample);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strFont;
};

class CFontComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CFontComboBox(QWidget* parent = nullptr);
    ~CFontComboBox() override;

    // Null switches the preview off.
    void SetPreviewWnd(CTextPreviewWnd* wnd) { m_pPreview = wnd; }
    CTextPreviewWnd* GetPreviewWnd() const { return m_pPreview; }
    // 1: the preview stands beside the open list.
    void SetPreviewBeside(int beside) { m_bBeside = beside; }

    void showPopup() override;
    void hidePopup() override;

signals:
    // The list got the focus or opens: the owner sets the preview's sample now.
    void previewWanted();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void ShowPreview(int index);

    CTextPreviewWnd* m_pPreview = nullptr;
    int m_bBeside = 0;
};
