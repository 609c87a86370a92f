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
    // The control this label speaks about while it is shown: assistive
    // technology hears the caption when the label appears, as a notice of
    // the window, and reads it as the control's description until the label
    // is hidden again.
    void SetDescribedControl(TControl *control);

    void setVisible(bool visible) override;

    TNotifyEvent OnClick;

protected:
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void AdjustBounds();
    void ShowCaption();
    void DescribeControl();

    QString caption_;
    bool autoSize_ = true;
    TControl *described_ = nullptr;
    bool describing_ = false;
};
