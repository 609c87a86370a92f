#pragma once

#include "control.h"

#include <QLabel>

enum class TAlignment { taLeftJustify, taCenter };

// A caption. With AutoSize it keeps its left and top and takes the size of
// its text whenever the caption or font changes.
class TLabel : public QLabel, public TControl
{
public:
    explicit TLabel(QWidget *parent);

    QString Caption() const override { return caption_; }
    void SetCaption(const QString &caption);

    void SetAutoSize(bool autoSize);
    void SetAlignment(TAlignment alignment);
    // The control this label names, for assistive technology as well.
    void SetFocusControl(TControl *control) { setBuddy(&control->Widget()); }

    TNotifyEvent OnClick;

protected:
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void AdjustBounds();
    void ShowCaption();

    QString caption_;
    bool autoSize_ = true;
};
