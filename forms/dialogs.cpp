#include "dialogs.h"

#include "application.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace {

void RunMessageBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, Application->Title(), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        box.move(screen->geometry().center() - box.rect().center());
    Application->RunModal(box);
}

} // namespace

void ShowMessage(const QString &text)
{
    RunMessageBox(QMessageBox::NoIcon, text);
}

void ShowErrorReport(const QString &text)
{
    RunMessageBox(QMessageBox::Critical, text);
}
