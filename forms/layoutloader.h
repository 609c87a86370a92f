#pragma once

#include <QString>

class TForm;

// Builds a form from its layout resource (JSON): the form's own settings, then
// each control in the order of the list, its properties and its event
// bindings by handler name, then the tab order. Any name the form does not know is an
// ELayoutError naming it.
void LoadLayout(TForm &form, const QString &resourcePath);
