#include "platform/ui/MessageBox.h"

#include "platform/ui/ModalScope.h"
#include "platform/ui/UiScript.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QString& AppCaption()
{
    static QString caption = QStringLiteral("Tolvex");
    return caption;
}

QMessageBox::StandardButton StandardOf(int id)
{
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconOf(unsigned type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

void SetAppCaption(const QString& caption)
{
    AppCaption() = caption;
}

QString GetAppCaption()
{
    return AppCaption();
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type)
{
    const QString shownCaption = caption.isEmpty() ? GetAppCaption() : caption;
    int result = 0;
    if (CUiScript::AnswerMessageBox(text, shownCaption, type, &result))
        return result;

    const QList<int> ids = CUiScript::Buttons(type);
    QMessageBox box(IconOf(type), shownCaption, text, QMessageBox::NoButton, owner);
    for (int id : ids)
        box.addButton(StandardOf(id));
    box.setDefaultButton(StandardOf(CUiScript::DefaultButton(type)));
    // Escape and closing mean Cancel where there is one, OK on a lone OK.
    if (ids.contains(IDCANCEL))
        box.setEscapeButton(box.button(QMessageBox::Cancel));
    else if (ids.size() == 1)
        box.setEscapeButton(box.button(QMessageBox::Ok));
    {
        CModalScope modal;
        box.exec();
    }

    QAbstractButton* clicked = box.clickedButton();
    for (int id : ids) {
        if (clicked && clicked == box.button(StandardOf(id)))
            return id;
    }
    return ids.contains(IDCANCEL) ? IDCANCEL : CUiScript::DefaultButton(type);
}

int AfxMessageBox(const QString& text, unsigned type)
{
    return MessageBox(nullptr, text, QString(), type);
}
