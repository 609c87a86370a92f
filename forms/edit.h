#pragma once

#include "control.h"

#include <QLineEdit>

// A single-line text field. OnChange follows every change of the text, the
// user's and the program's; OnKeyPress sees each typed character first.
class TEdit : public QLineEdit, public TControl
{
public:
    explicit TEdit(QWidget *parent);

    QString Text() const { return text(); }
    // Runs OnChange before it returns, unless the text is already this one.
    void SetText(const QString &text);

    QString Caption() const override { return text(); }

    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TKeyPressEvent OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Change();

    bool settingText_ = false;
    bool focusedBefore_ = false;
};
