/*
 * Turns a JSON layout into live controls on a form. LoadLayout parses the resource, applies the
 * form's own keys, then creates, fills and adds one control per entry of "Controls". Keys shaped
 * like events are bound to handlers looked up on the form; the others go to SetProperty. Loading
 * ends for the controls together, and the tab order comes last because it needs all of them. An
 * error thrown midway leaves the form partly built.
 */
#include "layoutloader.h"

#include "button.h"
#include "edit.h"
#include "form.h"
#include "label.h"
#include "speedbutton.h"
#include "stringgrid.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The form becomes the new control's Qt parent and so deletes it. A missing "Class" arrives here
// as an empty name and is refused like any unknown one.
TControl *CreateControl(const QString &className, TForm &form)
{
    static const std::map<QString, std::function<TControl *(QWidget *)>> factories = {
        {u"TLabel"_s, [](QWidget *parent) -> TControl * { return new TLabel(parent); }},
        {u"TEdit"_s, [](QWidget *parent) -> TControl * { return new TEdit(parent); }},
        {u"TButton"_s, [](QWidget *parent) -> TControl * { return new TButton(parent); }},
        {u"TSpeedButton"_s, [](QWidget *parent) -> TControl * { return new TSpeedButton(parent); }},
        {u"TStringGrid"_s, [](QWidget *parent) -> TControl * { return new TStringGrid(parent); }},
    };
    const auto factory = factories.find(className);
    if (factory == factories.end())
        throw ELayoutError("unknown control class " + className.toStdString());
    return factory->second(&form);
}

// "OnClick" is an event, "Only" is not, as its third character is lower case. The size test must
// come first, since at(2) needs three characters.
bool IsEvent(const QString &key)
{
    return key.size() > 2 && key.startsWith(u"On") && key.at(2).isUpper();
}

void ApplyTabOrder(const std::vector<TControl *> &controls)
{
    std::vector<TControl *> focusable;
    std::copy_if(controls.begin(), controls.end(), std::back_inserter(focusable),
                 [](const TControl *control) { return control->TabOrder() >= 0; });
    // Equal orders keep their sequence in the list. Orders 2, -1, 0, 1 become 0, 1, 2 and give two
    // links: 0 to 1, then 1 to 2.
    std::stable_sort(focusable.begin(), focusable.end(),
                     [](const TControl *a, const TControl *b) { return a->TabOrder() < b->TabOrder(); });
    for (std::size_t i = 1; i < focusable.size(); ++i)
        QWidget::setTabOrder(&focusable[i - 1]->Widget(), &focusable[i]->Widget());
}

} // namespace

void LoadLayout(TForm &form, const QString &resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw ELayoutError("cannot read the layout " + resourcePath.toStdString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (document.isNull())
        throw ELayoutError("layout " + resourcePath.toStdString() + ": " + parseError.errorString().toStdString());

    const QJsonObject root = document.object();
    // JSON objects keep no order; the few settings others depend on (Position
    // decides whether Left and Top count) go first.
    static const QStringList firstSettings = {u"Position"_s, u"BorderStyle"_s, u"BorderIcons"_s, u"Font"_s};
    for (const QString &key : firstSettings) {
        if (root.contains(key))
            form.SetProperty(key, root.value(key));
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString key = it.key();
        // These were applied above or are handled below; a second pass would set them twice.
        if (firstSettings.contains(key) || key == u"Controls")
            continue;
        if (IsEvent(key))
            form.BindEvent(key, form.FindHandler(it->toString()));
        else
            form.SetProperty(key, *it);
    }

    // Without a "Controls" key the array is empty and no control is built.
    const QJsonArray controls = root.value(u"Controls").toArray();
    for (const QJsonValue &entry : controls) {
        const QJsonObject object = entry.toObject();
        TControl *control = CreateControl(object.value(u"Class").toString(), form);
        control->BeginLoading();
        control->SetName(object.value(u"Name").toString());
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = it.key();
            if (key == u"Class" || key == u"Name")
                continue;
            // Control events also name handlers of the form, not of the control.
            if (IsEvent(key))
                control->BindEvent(key, form.FindHandler(it->toString()));
            else
                control->SetProperty(key, *it);
        }
        form.AddControl(control);
    }
    for (TControl *control : form.Controls())
        control->EndLoading();
    ApplyTabOrder(form.Controls());
}
