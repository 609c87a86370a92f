#pragma once

#include "control.h"

#include <QLabel>

// A caption. With AutoSize it keeps its left and top and takes the size of
// its text whenever the caption or font changes.
class TLabel : public QLabel, public TControl
{
public:
    explicit TLabel(QWidget *parent);

    QString Caption() const override { return text(); }
    void SetCaption(const QString &caption) override;

    void SetProperty(const QString &name, const QJsonValue &value) override;
    void BindEvent(const QString &event, const THandler &handler) override;

    TNotifyEvent OnClick;

protected:
    void Loaded() override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void AdjustBounds();

    bool autoSize_ = true;
};
