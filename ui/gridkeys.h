#pragma once

#include <Qt>

#include <array>

// The switch grid's keys. The grid moves its current cell as any grid does,
// and every move runs StringGrid1Click, which sets the switch of the row the
// cell lands in (the ON row turns it ON, the OFF row OFF) and parks the cell
// again in the hidden row below them. So from the parked cell:
struct GridKey
{
    enum class Column { Same, Previous, Next, First, Last };
    enum class Switch { Unchanged, On, Off };

    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Column column; // the switch the keyboard is on afterwards
    Switch effect; // what happens to that switch
};

inline constexpr std::array kGridKeys = {
    GridKey{Qt::Key_Left, Qt::NoModifier, GridKey::Column::Previous, GridKey::Switch::Unchanged},
    GridKey{Qt::Key_Right, Qt::NoModifier, GridKey::Column::Next, GridKey::Switch::Unchanged},
    GridKey{Qt::Key_Home, Qt::NoModifier, GridKey::Column::First, GridKey::Switch::Unchanged},
    GridKey{Qt::Key_End, Qt::NoModifier, GridKey::Column::Last, GridKey::Switch::Unchanged},
    GridKey{Qt::Key_Up, Qt::NoModifier, GridKey::Column::Same, GridKey::Switch::Off},        // to the OFF row
    GridKey{Qt::Key_PageUp, Qt::NoModifier, GridKey::Column::Same, GridKey::Switch::On},     // to the ON row
    GridKey{Qt::Key_Home, Qt::ControlModifier, GridKey::Column::First, GridKey::Switch::On}, // to S1's ON row
    GridKey{Qt::Key_End, Qt::ControlModifier, GridKey::Column::Last, GridKey::Switch::Unchanged},
    GridKey{Qt::Key_Down, Qt::NoModifier, GridKey::Column::Same, GridKey::Switch::Unchanged}, // already lowest
    GridKey{Qt::Key_PageDown, Qt::NoModifier, GridKey::Column::Same, GridKey::Switch::Unchanged},
};
