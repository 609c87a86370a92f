#include "Dip.h"

#include "application.h"
#include "dialogs.h"
#include "gridcells.h"
#include "integertext.h"
#include "switchtable.h"

using namespace Qt::StringLiterals;
using namespace switchbank;

TForm2 *Form2 = nullptr;

namespace {

std::optional<std::int32_t> ParseAddress(const QString &text)
{
    return parseIntegerText(text.toStdString());
}

} // namespace

void TForm2::FormCreate(TObject *)
{
    // Parking the current cell runs the grid's click handling once, which
    // writes the address of the (empty) ON row into the field: "0".
    StringGrid1->SetRow(kParkingRow);
    GridCells cells(*StringGrid1);
    labelHeader(cells);
    for (int col = 0; col < kSwitchCount; ++col)
        cells.setCell(col, kOffRow, kOffText);
    StringGrid1->SetRowHeights(kParkingRow, 0);
}

void TForm2::Edit2Change(TObject *)
{
    Label3->SetVisible(false);
    const auto address = ParseAddress(Edit2->Text());
    if (!address) {
        // The switches keep showing the last address that could be read.
        Label3->SetVisible(true);
        return;
    }
    GridCells cells(*StringGrid1);
    clear(cells);
    int x = *address;
    if (x > kMaxAddress) {
        x = kMaxAddress;
        Edit2->SetText(QString::fromStdString(formatAddress(kMaxAddress)));
    }
    showAddress(cells, x);
}

void TForm2::Edit2KeyPress(TObject *, QChar &Key)
{
    if (Key != QChar(u'\r'))
        return;
    GridCells cells(*StringGrid1);
    clear(cells);
    int x = 0;
    if (const auto address = ParseAddress(Edit2->Text())) {
        // Already clamped by Edit2Change on its way into the field.
        x = *address;
    } else {
        ShowMessage(u"Only integer values from 1 to 1023 !"_s);
        Edit2->SetText(u"1"_s);
        x = 1;
    }
    showAddress(cells, x);
}

void TForm2::Edit2Click(TObject *)
{
    StringGrid1->SetRow(kParkingRow);
}

void TForm2::StringGrid1Click(TObject *)
{
    const int row = StringGrid1->Row();
    const int col = StringGrid1->Col();
    GridCells cells(*StringGrid1);
    setSwitch(cells, col, row);
    const int total = readAddress(cells);
    Edit2->SetText(QString::fromStdString(formatAddress(total)));
    // Park again, so no switch cell stays marked and the next click on any
    // switch is a move of the current cell.
    StringGrid1->SetRow(kParkingRow);
    if (row == kOnRow || row == kOffRow)
        AnnounceSwitch(col);
}

void TForm2::AnnounceSwitch(int col)
{
    // What a screen reader on the grid says after a switch was set: the
    // switch as it is now and the address the switches give, named as the
    // field's label names it ("S4 ON, DMX-Adresse: 520").
    const GridCells cells(*StringGrid1);
    const std::string_view state = cells.cell(col, kOnRow) == kOnText ? kOnText : kOffText;
    StringGrid1->Announce(u"%1 %2, %3 %4"_s.arg(QString::fromStdString(cells.cell(col, kHeaderRow)),
                                                  QString::fromUtf8(state.data(), qsizetype(state.size())),
                                                  Label1->Caption(), Edit2->Text()));
}

void TForm2::SetCaptions(const QString &address, const QString &switchSettings, const QString &exit)
{
    SetCaption(u"Velkaro"_s);
    Label1->SetCaption(address);
    Label2->SetCaption(switchSettings);
    Button1->SetCaption(exit);
}

void TForm2::SetAccessibleNames(const QString &print, const QString &switches)
{
    SpeedButton1->SetAccessibleName(print);
    StringGrid1->SetAccessibleName(switches);
}

void TForm2::Button2Click(TObject *)
{
    SetCaptions(u"DMX Address:"_s, u"DIP Switch Settings"_s, u"E&nd"_s);
    SetAccessibleNames(u"Print"_s, u"DIP switches"_s);
}

void TForm2::Button3Click(TObject *)
{
    SetCaptions(u"DMX-Adresse:"_s, u"DIP-Schalter-Einstellungen:"_s, u"E&nde"_s);
    SetAccessibleNames(u"Drucken"_s, u"DIP-Schalter"_s);
}

void TForm2::Button4Click(TObject *)
{
    SetCaptions(u"Adresse DMX:"_s, u"Réglage Interrupteurs DIP"_s, u"&Quitter"_s);
    SetAccessibleNames(u"Imprimer"_s, u"Interrupteurs DIP"_s);
}

void TForm2::Button1Click(TObject *)
{
    Application->Terminate();
}

void TForm2::Label4Click(TObject *)
{
    ShowMessage(u"Programmiert 2026 vom dipswitch-Team für Velkaro."_s);
}

void TForm2::SpeedButton1Click(TObject *)
{
    Print();
}
