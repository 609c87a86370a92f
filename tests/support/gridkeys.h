#pragma once

#include <array>

// What the switch grid's keys are expected to do, for the tests that press
// them. Nothing here drives a key: the grid moves its current cell as any
// grid does, and every move runs StringGrid1Click, which sets the switch of
// the row the cell lands in (the ON row turns it ON, the OFF row OFF) and
// parks the cell again in the hidden row below them. So from the parked cell:
struct GridKey
{
    enum class Column { Same, Previous, Next, First, Last };
    enum class Switch { Unchanged, On, Off };

    const char *key; // as a key sequence reads, "Ctrl+Home"
    Column column; // the switch the keyboard is on afterwards
    Switch effect; // what happens to that switch
};

inline constexpr std::array kGridKeys = {
    GridKey{"Left", GridKey::Column::Previous, GridKey::Switch::Unchanged},
    GridKey{"Right", GridKey::Column::Next, GridKey::Switch::Unchanged},
    GridKey{"Home", GridKey::Column::First, GridKey::Switch::Unchanged},
    GridKey{"End", GridKey::Column::Last, GridKey::Switch::Unchanged},
    GridKey{"Up", GridKey::Column::Same, GridKey::Switch::Off},         // to the OFF row
    GridKey{"PgUp", GridKey::Column::Same, GridKey::Switch::On},        // to the ON row
    GridKey{"Ctrl+Home", GridKey::Column::First, GridKey::Switch::On}, // to S1's ON row
    GridKey{"Ctrl+End", GridKey::Column::Last, GridKey::Switch::Unchanged},
    GridKey{"Down", GridKey::Column::Same, GridKey::Switch::Unchanged}, // already lowest
    GridKey{"PgDown", GridKey::Column::Same, GridKey::Switch::Unchanged},
};
