#include "speedbutton.h"

#include <QBitmap>
#include <QJsonValue>
#include <QPainter>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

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

void TSpeedButton::SetGlyph(const QImage &glyph, int numGlyphs)
{
    glyph_ = glyph.convertToFormat(QImage::Format_RGB32);
    numGlyphs_ = std::max(1, numGlyphs);
    normal_ = disabled_ = QPixmap();
    if (!glyph_.isNull()) {
        const int width = glyph_.width() / numGlyphs_;
        const QImage normal = glyph_.copy(0, 0, width, glyph_.height());
        const QImage disabled = numGlyphs_ >= 2 ? glyph_.copy(width, 0, width, glyph_.height()) : Greyed(normal);
        normal_ = TransparentPixmap(normal);
        disabled_ = TransparentPixmap(disabled);
    }
    update();
}

QPixmap TSpeedButton::GlyphFor(bool enabled) const
{
    return enabled ? normal_ : disabled_;
}

void TSpeedButton::SetProperty(const QString &name, const QJsonValue &value)
{
    if (name == u"Glyph") {
        const QImage glyph(value.toString());
        if (glyph.isNull())
            throw ELayoutError("cannot read the glyph " + value.toString().toStdString());
        SetGlyph(glyph, numGlyphs_);
    } else if (name == u"NumGlyphs") {
        numGlyphs_ = value.toInt();
    } else {
        TControl::SetProperty(name, value);
    }
}

void TSpeedButton::Loaded()
{
    // NumGlyphs may come after the glyph in the layout.
    if (!glyph_.isNull())
        SetGlyph(glyph_, numGlyphs_);
}

void TSpeedButton::BindEvent(const QString &event, const THandler &handler)
{
    if (event == u"OnClick")
        OnClick = NotifyHandler(handler, event);
    else
        TControl::BindEvent(event, handler);
}

void TSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);

    const QPixmap glyph = GlyphFor(isEnabled());
    if (glyph.isNull())
        return;
    QPoint topLeft((width() - glyph.width()) / 2, (height() - glyph.height()) / 2);
    if (isDown())
        topLeft += QPoint(1, 1);
    painter.drawPixmap(topLeft, glyph);
}
