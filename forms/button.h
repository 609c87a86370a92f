#pragma once

#include "control.h"

#include <QPushButton>

// A push button; "&" in the caption marks its access key (Alt + letter).
class TButton : public QPushButton, public TControl
{
public:
    explicit TButton(QWidget *parent);

    QString Caption() const override { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }

    TNotifyEvent OnClick;
};
