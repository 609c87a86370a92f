// The window's layout: its settings, then each control in the order it is
// created, then the event bindings. Read it side by side with the design.
#include "Dip.h"

using namespace Qt::StringLiterals;

void TForm2::SetupLayout()
{
    SetCaption(u"Velkaro"_s);
    SetPosition(TPosition::poDesktopCenter);
    SetLeft(376); // designed place, not used when centred
    SetTop(329);
    SetClientWidth(368);
    SetClientHeight(250);
    SetBorderStyle(TBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize});
    SetConstraints({.MaxWidth = 376, .MaxHeight = 282});
    SetColor(TColor::clBtnFace);
    SetFont({u"MS Sans Serif"_s, -13});
    SetBiDiMode(TBiDiMode::bdRightToLeftNoAlign);
    SetScaled(false);
    SetIcon(u":/icons/dipswitch.xpm"_s);
    SetVisible(true);

    Label1 = Add<TLabel>(u"Label1"_s, 15, 20, 111, 20);
    Label1->SetCaption(u"DMX-Adresse:"_s);
    Label1->SetFont({u"MS Sans Serif"_s, -17});

    Label2 = Add<TLabel>(u"Label2"_s, 15, 100, 202, 20);
    Label2->SetCaption(u"DIP-Schalter-Einstellungen"_s);
    Label2->SetFont({u"MS Sans Serif"_s, -17});

    Label3 = Add<TLabel>(u"Label3"_s, 140, 45, 116, 31);
    Label3->SetAlignment(TAlignment::taCenter);
    Label3->SetAutoSize(false);
    Label3->SetVisible(false);
    Label3->SetCaption(u"ERROR!"_s);
    Label3->SetFont({u"MS Sans Serif"_s, -20});

    Label4 = Add<TLabel>(u"Label4"_s, 38, 0, 293, 16);
    Label4->SetCaption(u"Velkaro DMX-Adressrechner, dipswitch-Team 2026"_s);

    SpeedButton1 = Add<TSpeedButton>(u"SpeedButton1"_s, 290, 90, 36, 31);
    SpeedButton1->SetGlyph(ResourceImage(u":/glyphs/printer.xpm"_s), 2, ResourceImage(u":/glyphs/printer@2x.xpm"_s));
    SpeedButton1->SetAccessibleName(u"Drucken"_s);
    SpeedButton1->SetShortcut(u"Ctrl+P"_s);

    Button1 = Add<TButton>(u"Button1"_s, 270, 40, 76, 41);
    Button1->SetCaption(u"E&nde"_s);
    Button1->SetTabOrder(1);

    StringGrid1 = Add<TStringGrid>(u"StringGrid1"_s, 15, 125, 336, 81);
    StringGrid1->SetColCount(10);
    StringGrid1->SetRowCount(4);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetDefaultColWidth(32);
    StringGrid1->SetDefaultRowHeight(24);
    StringGrid1->SetColor(TColor::clSilver);
    StringGrid1->SetOptions({TGridOption::goFixedVertLine, TGridOption::goFixedHorzLine, TGridOption::goVertLine,
                             TGridOption::goHorzLine});
    StringGrid1->SetScrollBars(TScrollStyle::ssNone);
    StringGrid1->SetAccessibleName(u"DIP-Schalter"_s);
    StringGrid1->SetTabOrder(2);

    Edit2 = Add<TEdit>(u"Edit2"_s, 15, 45, 116, 33);
    Edit2->SetText(u"512"_s);
    Edit2->SetFont({u"MS Sans Serif"_s, -20});
    Edit2->SetTabOrder(0);
    Label1->SetFocusControl(Edit2);
    Label3->SetDescribedControl(Edit2);

    Button2 = Add<TButton>(u"Button2"_s, 15, 210, 76, 30);
    Button2->SetCaption(u"&English"_s);
    Button2->SetTabOrder(3);

    Button3 = Add<TButton>(u"Button3"_s, 275, 210, 76, 30);
    Button3->SetCaption(u"&Deutsch"_s);
    Button3->SetTabOrder(4);

    Button4 = Add<TButton>(u"Button4"_s, 144, 210, 76, 30);
    Button4->SetCaption(u"&Français"_s);
    Button4->SetTabOrder(5);

    // Bound last, so that nothing above runs a handler.
    OnCreate = Bind(&TForm2::FormCreate);
    Label4->OnClick = Bind(&TForm2::Label4Click);
    SpeedButton1->OnClick = Bind(&TForm2::SpeedButton1Click);
    Button1->OnClick = Bind(&TForm2::Button1Click);
    StringGrid1->OnClick = Bind(&TForm2::StringGrid1Click);
    Edit2->OnChange = Bind(&TForm2::Edit2Change);
    Edit2->OnClick = Bind(&TForm2::Edit2Click);
    Edit2->OnKeyPress = Bind(&TForm2::Edit2KeyPress);
    Button2->OnClick = Bind(&TForm2::Button2Click);
    Button3->OnClick = Bind(&TForm2::Button3Click);
    Button4->OnClick = Bind(&TForm2::Button4Click);
}
