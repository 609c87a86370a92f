#pragma once

#include "nativedesktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// Watches for the next message box, Qt's or the desktop's own, records what
// it shows and closes it with its OK button, so a test can go through code
// that waits on the box.
class ModalCapture
{
public:
    ModalCapture() { Poll(); }

    bool Seen() const { return seen_; }
    QString Title() const { return title_; }
    QString Text() const { return text_; }
    QMessageBox::Icon Icon() const { return icon_; }
    QStringList Buttons() const { return buttons_; }
    bool ApplicationModal() const { return applicationModal_; }
    QRect FrameGeometry() const { return frameGeometry_; }

private:
    void Poll()
    {
        QTimer::singleShot(5, &guard_, [this] {
            if (const std::optional<SystemMessageBox> system = CloseSystemMessageBox()) {
                seen_ = true;
                title_ = system->title;
                text_ = system->text;
                icon_ = system->errorSymbol ? QMessageBox::Critical : QMessageBox::NoIcon;
                applicationModal_ = true; // the system's box holds every window of the program
                buttons_ = system->buttons;
                return;
            }
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                Poll();
                return;
            }
            seen_ = true;
            title_ = box->windowTitle();
            text_ = box->text();
            icon_ = box->icon();
            applicationModal_ = box->windowModality() == Qt::ApplicationModal;
            frameGeometry_ = box->frameGeometry();
            for (QAbstractButton *button : box->buttons())
                buttons_ << button->text();
            box->button(QMessageBox::Ok)->click();
        });
    }

    QObject guard_; // drops a pending poll when the capture goes away
    bool seen_ = false;
    bool applicationModal_ = false;
    QRect frameGeometry_;
    QString title_;
    QString text_;
    QMessageBox::Icon icon_ = QMessageBox::NoIcon;
    QStringList buttons_;
};
