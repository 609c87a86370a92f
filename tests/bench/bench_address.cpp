// How long the window takes to follow an address, against the bare
// conversion on a plain table as the baseline, measured side by side in
// alternating rounds so that machine noise hits both alike.
#include "Dip.h"
#include "application.h"
#include "integertext.h"
#include "switchtable.h"
#include "windowfixture.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Odd, so the median is a round that was really measured: index 7 of 15.
constexpr int kRounds = 15;

// Nanoseconds per address, over all 1024 addresses.
double TimePerAddress(const std::function<void(int)> &step)
{
    QElapsedTimer timer;
    timer.start();
    for (int address = 0; address <= switchbank::kMaxAddress; ++address)
        step(address);
    // The loop includes kMaxAddress, hence 1024 steps to divide by.
    return double(timer.nsecsElapsed()) / (switchbank::kMaxAddress + 1);
}

// Sorts its own copy, so the caller's order stays. The list must not be empty.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the application object, because Qt picks its platform plugin while
    // constructing it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    Application->Initialize();
    WindowFixture window;

    switchbank::SwitchTable table;
    const auto baseline = [&](int address) {
        // Dereferencing parsed below without a check relies on formatAddress giving plain digits
        // from 0 to 1023, which parseIntegerText accepts.
        const auto parsed = switchbank::parseIntegerText(switchbank::formatAddress(address));
        switchbank::clear(table);
        switchbank::showAddress(table, *parsed);
    };
    const auto typed = [&](int address) { window->Edit2->SetText(QString::number(address)); };
    const auto typedAndDrawn = [&](int address) {
        window->Edit2->SetText(QString::number(address));
        // repaint() draws before it returns; update() would only queue a paint event, and the
        // drawing would fall outside the timed step.
        window->repaint();
    };

    std::vector<double> base, edit, drawn;
    // Each round adds one average per way, so a single disturbed round barely moves the medians.
    for (int round = 0; round < kRounds; ++round) {
        base.push_back(TimePerAddress(baseline));
        edit.push_back(TimePerAddress(typed));
        drawn.push_back(TimePerAddress(typedAndDrawn));
    }
    // The drawn time includes setting the text, so d - e approximates the cost of the repaint
    // alone.
    const double b = Median(base), e = Median(edit), d = Median(drawn);
    std::printf("median of %d rounds, per address (0 to 1023):\n", kRounds);
    std::printf("  baseline: parse + clear + show on a plain table  %9.0f ns\n", b);
    std::printf("  window: address text set, grid updated           %9.0f ns  (%.1f x baseline)\n", e, e / b);
    std::printf("  window: the same and the window repainted        %9.0f ns  (%.1f x baseline)\n", d, d / b);
    return 0;
}
