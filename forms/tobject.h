#pragma once

#include <QChar>

#include <functional>

// The sender of every event: a form or one of its controls.
class TObject
{
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject *Sender)>;
using TKeyPressEvent = std::function<void(TObject *Sender, QChar &Key)>;
