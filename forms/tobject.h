#pragma once

#include <QChar>

#include <functional>
#include <stdexcept>
#include <variant>

// The sender of every event: a form or one of its controls.
class TObject
{
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject *Sender)>;
using TKeyPressEvent = std::function<void(TObject *Sender, QChar &Key)>;

// A handler as the layout binds it by name; its signature must suit the event.
using THandler = std::variant<TNotifyEvent, TKeyPressEvent>;

// A window layout that cannot be built as written: a programming error, so it
// stops construction with the offending name in the text.
class ELayoutError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
