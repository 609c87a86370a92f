#pragma once

#include "button.h"
#include "edit.h"
#include "form.h"
#include "label.h"
#include "speedbutton.h"
#include "stringgrid.h"

// The one window: address field, switch grid, language, print and exit
// buttons. Its controls and bindings come from Dip.layout.json.
class TForm2 : public TForm
{
public:
    TForm2();

    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *Label3 = nullptr;
    TLabel *Label4 = nullptr;
    TSpeedButton *SpeedButton1 = nullptr;
    TButton *Button1 = nullptr;
    TStringGrid *StringGrid1 = nullptr;
    TEdit *Edit2 = nullptr;
    TButton *Button2 = nullptr;
    TButton *Button3 = nullptr;
    TButton *Button4 = nullptr;

    void FormCreate(TObject *Sender);
    void Edit2Change(TObject *Sender);
    void Edit2KeyPress(TObject *Sender, QChar &Key);
    void Edit2Click(TObject *Sender);
    void StringGrid1Click(TObject *Sender);
    void Button1Click(TObject *Sender);
    void Button2Click(TObject *Sender);
    void Button3Click(TObject *Sender);
    void Button4Click(TObject *Sender);
    void Label4Click(TObject *Sender);
    void SpeedButton1Click(TObject *Sender);

private:
    void SetCaptions(const QString &address, const QString &switchSettings, const QString &exit);
};

extern TForm2 *Form2;
