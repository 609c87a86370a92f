#pragma once

#include <QString>

#include <memory>
#include <vector>

class QApplication;
class TForm;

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

    QString Title() const;
    TForm *MainForm() const { return mainForm_; }

private:
    void AdoptForm(std::unique_ptr<TForm> form);

    std::unique_ptr<QApplication> qtApplication_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm *mainForm_ = nullptr;
};

extern TApplication *Application;
