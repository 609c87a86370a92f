#include "button.h"

TButton::TButton(QWidget *parent)
    : QPushButton(parent)
    , TControl(static_cast<QWidget &>(*this))
{
    // No button answers Enter for the whole window.
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Fire(OnClick); });
}
