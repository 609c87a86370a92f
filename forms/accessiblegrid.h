#pragma once

#include <QAccessibleWidget>

class TStringGrid;

// What assistive technology hears of a string grid: a table whose value reads
// each column as its header followed by its other non-empty cells, so the
// whole state is one announcement ("S1 ON, S2 OFF, ...").
class AccessibleGrid : public QAccessibleWidget
{
public:
    explicit AccessibleGrid(TStringGrid *grid);

    QString text(QAccessible::Text type) const override;

    static QAccessibleInterface *Factory(const QString &className, QObject *object);
};
