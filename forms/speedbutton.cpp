/*
 * Draws a button whose face is a picture cut from a strip image and kept ready in two resolutions.
 * SetGlyph runs each strip through Split, which cuts out a normal and a disabled picture and makes
 * their backgrounds transparent. GlyphFor later picks one by state and pixel ratio, and paintEvent
 * centres it on the styled panel.
 */
#include "speedbutton.h"

#include <QBitmap>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// The colour of the bottom-left pixel is the picture's background.
QPixmap TransparentPixmap(const QImage &picture)
{
    const QRgb transparent = picture.pixel(0, picture.height() - 1);
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setMask(QBitmap::fromImage(picture.createMaskFromColor(transparent, Qt::MaskInColor)));
    return pixmap;
}

QImage Greyed(const QImage &picture)
{
    return picture.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
}

} // namespace

TSpeedButton::TSpeedButton(QWidget *parent)
    : QAbstractButton(parent)
    , TControl(static_cast<QWidget &>(*this))
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { Fire(OnClick); });
}

TSpeedButton::Pictures TSpeedButton::Split(const QImage &glyph, int numGlyphs, qreal devicePixelRatio)
{
    const QImage pictures = glyph.convertToFormat(QImage::Format_RGB32);
    numGlyphs = std::max(1, numGlyphs);
    // A missing image gives two null pixmaps, which GlyphFor and paintEvent test for.
    // TransparentPixmap must not get one, as it reads a corner pixel.
    if (pictures.isNull())
        return {};
    // A strip 32 pixels wide with 2 pictures gives 16 each: columns 0-15 are normal, 16-31
    // disabled. Pictures after the second are not used.
    const int width = pictures.width() / numGlyphs;
    const QImage normal = pictures.copy(0, 0, width, pictures.height());
    const QImage disabled = numGlyphs >= 2 ? pictures.copy(width, 0, width, pictures.height()) : Greyed(normal);
    Pictures split{TransparentPixmap(normal), TransparentPixmap(disabled)};
    split.normal.setDevicePixelRatio(devicePixelRatio);
    split.disabled.setDevicePixelRatio(devicePixelRatio);
    return split;
}

void TSpeedButton::SetGlyph(const QImage &glyph, int numGlyphs, const QImage &glyphAtTwice)
{
    atOnce_ = Split(glyph, numGlyphs, 1);
    atTwice_ = Split(glyphAtTwice, numGlyphs, 2);
    update();
}

QPixmap TSpeedButton::GlyphFor(bool enabled, qreal devicePixelRatio) const
{
    // A ratio of 1.25 already takes the larger picture; without one the ordinary picture serves.
    const Pictures &pictures = devicePixelRatio > 1 && !atTwice_.normal.isNull() ? atTwice_ : atOnce_;
    return enabled ? pictures.normal : pictures.disabled;
}

void TSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);

    const QPixmap glyph = GlyphFor(isEnabled(), painter.device()->devicePixelRatioF());
    if (glyph.isNull())
        return;
    // In layout units: a picture 32 pixels wide at ratio 2 counts as 16, so both resolutions land
    // on the same spot.
    const QSize size = glyph.deviceIndependentSize().toSize();
    QPoint topLeft((width() - size.width()) / 2, (height() - size.height()) / 2);
    if (isDown())
        topLeft += QPoint(1, 1);
    painter.drawPixmap(topLeft, glyph);
}
