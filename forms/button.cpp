#include "button.h"

using namespace Qt::StringLiterals;

TButton::TButton(QWidget *parent)
    : QPushButton(parent)
    , TControl(static_cast<QWidget &>(*this))
{
    // No button answers Enter for the whole window.
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Fire(OnClick); });
}

void TButton::BindEvent(const QString &event, const THandler &handler)
{
    if (event == u"OnClick")
        OnClick = NotifyHandler(handler, event);
    else
        TControl::BindEvent(event, handler);
}
