#pragma once

#include "control.h"

#include <QAbstractButton>
#include <QPixmap>

// A button that never takes the keyboard focus and shows a glyph instead of
// a caption. The glyph image holds NumGlyphs pictures side by side: the
// normal one first, then the one for the disabled state. The colour of its
// bottom-left pixel is drawn transparent. A second image, drawn at twice the
// size, serves screens (and printouts) of twice the resolution or more.
class TSpeedButton : public QAbstractButton, public TControl
{
public:
    explicit TSpeedButton(QWidget *parent);

    void SetGlyph(const QImage &glyph, int numGlyphs, const QImage &glyphAtTwice = {});
    // The picture drawn on a device of the given pixel ratio.
    QPixmap GlyphFor(bool enabled, qreal devicePixelRatio = 1) const;

    // A key that clicks the button from anywhere in its window, since the
    // button itself never has the keyboard; assistive technology names it
    // as the button's shortcut. Written as a key sequence reads: "Ctrl+P".
    void SetShortcut(const QString &key) { setShortcut(QKeySequence(key, QKeySequence::PortableText)); }

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Pictures
    {
        QPixmap normal;
        QPixmap disabled;
    };
    static Pictures Split(const QImage &glyph, int numGlyphs, qreal devicePixelRatio);

    Pictures atOnce_;
    Pictures atTwice_;
};
