#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QApplication;
class QDialog;
class TForm;

// The executable's file name without directory and without everything from
// its first ".", every character after the first in lower case.
QString ApplicationTitleFromPath(const QString &executablePath);

// The text of the default error report: a "." is added when the error's text
// ends in a character that sorts after "." (a letter or digit, say).
QString ErrorReportText(const QString &errorText);

class TApplication
{
public:
    // Exits with a one-line message when there is no display to open a window on.
    TApplication(int &argc, char **argv);
    ~TApplication();

    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    void Initialize();

    // The reference is set before the form is built, so handlers that run
    // during construction can already reach the form through it.
    template <class Form>
    void CreateForm(Form *&reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        AdoptForm(std::move(form));
        reference->Create();
    }

    void Run();
    void Terminate();

    QString Title() const { return title_; }
    void SetTitle(const QString &title) { title_ = title; }
    TForm *MainForm() const { return mainForm_; }

    // The one way a handler runs. An error escaping the outermost handler is
    // shown as the default error report and the event loop carries on;
    // inside a nested handler it travels on to the handler that caused it.
    void Dispatch(const std::function<void()> &handler);

    void ShowException(const std::exception &error);

    // Runs a modal dialog; handlers started from inside it count as outermost.
    int RunModal(QDialog &dialog);

private:
    void AdoptForm(std::unique_ptr<TForm> form);

    std::unique_ptr<QApplication> qtApplication_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm *mainForm_ = nullptr;
    QString title_;
    int handlerDepth_ = 0;
};

extern TApplication *Application;
