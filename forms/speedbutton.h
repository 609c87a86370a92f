#pragma once

#include "control.h"

#include <QAbstractButton>
#include <QPixmap>

// A button that never takes the keyboard focus and shows a glyph instead of
// a caption. The glyph image holds NumGlyphs pictures side by side: the
// normal one first, then the one for the disabled state. The colour of its
// bottom-left pixel is drawn transparent.
class TSpeedButton : public QAbstractButton, public TControl
{
public:
    explicit TSpeedButton(QWidget *parent);

    void SetGlyph(const QImage &glyph, int numGlyphs);
    QPixmap GlyphFor(bool enabled) const;


    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap normal_;
    QPixmap disabled_;
};
