#pragma once

class QString;
class QWidget;

// Printing on Linux lives in a module of its own, opened on the first print,
// so that starting the program never loads CUPS and its libraries.

// What the print module exports: prints the widget as one page on the
// default printer and leaves `error` empty, or says why it could not.
using PrintWidgetFunction = void (*)(QWidget *widget, QString *error);
inline constexpr char kPrintWidgetSymbol[] = "dipswitchPrintWidget";

// Loads a print module and finds its print function; EPrinter if either fails.
PrintWidgetFunction LoadPrintModule(const QString &path);
