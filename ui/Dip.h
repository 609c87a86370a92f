#pragma once

#include "button.h"
#include "edit.h"
#include "form.h"
#include "label.h"
#include "speedbutton.h"
#include "stringgrid.h"

// The one window: address field, switch grid, language, print and exit
// buttons. Its controls and bindings are set up in Dip.layout.cpp.
//
// How one click flows: a press on a switch cell makes it the grid's current
// cell; on release the grid fires StringGrid1Click, which sets the switch,
// adds up the ON row and writes the total into Edit2. Writing the text runs
// Edit2Change at once, nested inside that call, and it rebuilds the same
// switches from the text. Back in StringGrid1Click, the current cell is
// parked again in the hidden row 3, which runs StringGrid1Click once more,
// nested, and changes nothing. Every handler runs through Dispatch().
class TForm2 : public TForm
{
public:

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

protected:
    void SetupLayout() override;

private:
    void SetCaptions(const QString &address, const QString &switchSettings, const QString &exit);
    // Names for assistive technology of the controls that show no caption.
    void SetAccessibleNames(const QString &print, const QString &switches);
    void AnnounceSwitch(int col);
};

extern TForm2 *Form2;
