#include "accessiblegrid.h"

#include "stringgrid.h"

using namespace Qt::StringLiterals;

AccessibleGrid::AccessibleGrid(TStringGrid *grid)
    : QAccessibleWidget(grid, QAccessible::Table)
{
}

QString AccessibleGrid::text(QAccessible::Text type) const
{
    if (type != QAccessible::Value)
        return QAccessibleWidget::text(type);
    const auto *grid = static_cast<const TStringGrid *>(widget());
    QStringList columns;
    for (int col = 0; col < grid->ColCount(); ++col) {
        QStringList cells;
        for (int row = 0; row < grid->RowCount(); ++row) {
            const QString cell = grid->Cells(col, row);
            if (!cell.isEmpty())
                cells << cell;
        }
        if (!cells.isEmpty())
            columns << cells.join(u' ');
    }
    return columns.join(u", "_s);
}

QAccessibleInterface *AccessibleGrid::Factory(const QString &, QObject *object)
{
    if (auto *grid = dynamic_cast<TStringGrid *>(object))
        return new AccessibleGrid(grid);
    return nullptr;
}
