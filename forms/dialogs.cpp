#include "dialogs.h"

#include "apptitle.h"
#include "modal.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace {

// A message box centred on the screen once it has its final size, rather
// than over whichever window happens to be active.
class CentredMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
};

void RunMessageBox(QMessageBox::Icon icon, const QString &text)
{
    CentredMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    RunModal(box);
}

} // namespace

void ShowMessage(const QString &text)
{
    RunMessageBox(QMessageBox::NoIcon, text);
}

void ShowErrorMessage(const QString &text)
{
    RunMessageBox(QMessageBox::Critical, text);
}
