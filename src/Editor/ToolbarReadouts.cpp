/*
 * Draws the three toolbar readouts (colour, image size and zoom), each as a value over a small
 * caption, from values read out of the EditorView on refresh(). Each refresh compares the new
 * values with the stored ones and returns early when nothing changed. Otherwise it stores them,
 * calls updateGeometry() so the toolbar lays out again for the new width, and repaints. Size hints
 * measure with the same fonts the painting uses. The zoom readout hands a ZoomFace and a menu
 * builder to EditorMenuButton.
 */
#include "Editor/ToolbarReadouts.h"

#include "App/AppModel.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSuccessGreen.h"
#include "Editor/EditorView.h"
#include "Editor/InkPaletteView.h"

#include <QFontDatabase>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace vintrel {

namespace {

// Pixel size is one below the argument, so monospaced(11, QFont::DemiBold) yields a 10-pixel font;
// the style hint lets Qt pick another monospace family when the named one is absent.
QFont monospaced(int points, QFont::Weight weight)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(points - 1);
    font.setWeight(weight);
    return font;
}

// A value over its caption, right-aligned, as the size and zoom readouts show them.
void paintValueOverCaption(QPainter &painter, const QRectF &bounds, const QString &value,
                           const QString &caption, ColorScheme scheme)
{
    const QFont valueFont = designFont::system(11, QFont::Medium);
    const QFont captionFont = designFont::system(9);
    const qreal valueHeight = QFontMetricsF(valueFont).height();
    const qreal captionHeight = QFontMetricsF(captionFont).height();
    // Centres the two lines as one block: with a value 14 high and a caption 11 high in a 30-high
    // rect, top is 15 − 12.5 = 2.5, so the value fills 2.5–16.5 and the caption 16.5–27.5.
    const qreal top = bounds.center().y() - (valueHeight + captionHeight) / 2;
    painter.setFont(valueFont);
    painter.setPen(DesignColors::primary(scheme, 0.9));
    painter.drawText(QRectF(bounds.left(), top, bounds.width(), valueHeight),
                     Qt::AlignRight | Qt::AlignVCenter, value);
    painter.setFont(captionFont);
    painter.setPen(DesignColors::tertiary(scheme));
    painter.drawText(QRectF(bounds.left(), top + valueHeight, bounds.width(), captionHeight),
                     Qt::AlignRight | Qt::AlignVCenter, caption);
}

int valueWidth(const QString &value, const QString &caption)
{
    // The wider of value and caption in the fonts paintValueOverCaption uses, rounded up, plus 4
    // of slack: advances of 40.2 and 25 give 45.
    return int(std::ceil(std::max(
               QFontMetricsF(designFont::system(11, QFont::Medium)).horizontalAdvance(value),
               QFontMetricsF(designFont::system(9)).horizontalAdvance(caption)))) +
           4;
}

// The zoom readout's face.
class ZoomFace : public QWidget {
public:
    void setValue(const QString &value)
    {
        // An unchanged label skips relayout and repaint, so refresh can run on every editor change
        // at little cost.
        if (value == m_value)
            return;
        m_value = value;
        updateGeometry();
        update();
    }
    const QString &value() const { return m_value; }
    QSize sizeHint() const override
    {
        // Never narrower than 36, whatever the label; a wider label grows the face, and
        // updateGeometry() in setValue makes the layout notice.
        return {std::max(valueWidth(m_value, QStringLiteral("Zoom")), 36), 30};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintValueOverCaption(painter, QRectF(rect()), m_value, QStringLiteral("Zoom"),
                              designContext::scheme(this));
    }

private:
    QString m_value;
};

} // namespace

// ---- Colour ----

ColorReadout::ColorReadout(EditorView &view, QWidget *parent)
    : QAbstractButton(parent), m_view(view)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Tab copies this pixel. Shift+Tab copies the darkest colour nearby."));
    setAccessibleName(tr("Colour"));
    // A click copies whatever the view displays now, not the swatch stored here.
    connect(this, &QAbstractButton::clicked, this, [this] { m_view.copyDisplayedColor(); });
    // Fills swatch, text and caption before the first sizeHint or paint.
    refresh();
}

void ColorReadout::refresh()
{
    const QColor swatch = m_view.displayedColor();
    const QString text = m_view.displayedColorText();
    const bool copied = m_view.copiedHex().has_value();
    // The text is compared with the button's own text(), which setText below keeps. The copied
    // flag is compared too, so the caption flips even when the colour stays the same.
    if (swatch == m_swatch && text == this->text() && copied == m_copied)
        return;
    m_swatch = swatch;
    m_copied = copied;
    m_caption = copied ? tr("Copied") : tr("Tab to copy");
    setText(text);
    // sizeHint depends on both text and caption, so the layout must ask again.
    updateGeometry();
    update();
}

QSize ColorReadout::sizeHint() const
{
    const qreal text =
        std::max(QFontMetricsF(monospaced(11, QFont::DemiBold)).horizontalAdvance(this->text()),
                 QFontMetricsF(designFont::system(9)).horizontalAdvance(m_caption));
    // 14 for the swatch, 7 of gap, the wider text, 4 of slack. The first two must match the swatch
    // rect and the left offset in paintEvent.
    return {14 + 7 + int(std::ceil(text)) + 4, 30};
}

void ColorReadout::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 14-wide circle centred vertically: in a 30-high widget its top is at 8.
    const QRectF swatch(0.5, height() / 2.0 - 7, 14, 14);
    // A colour like the toolbar's keeps its dot in sight by the outline a swatch has.
    const QColor edge = DesignColors::primary(scheme, 0.28);
    // When inkOutlineOn gives a colour, the ring uses it at width 1.5; otherwise it uses the plain
    // edge at width 1.
    const auto outline = inkOutlineOn(m_swatch, {DesignColors::windowBackground(scheme)}, edge);
    painter.setBrush(m_swatch);
    // A round line of one pixel fills no pixel whole; the outline is drawn a little wider.
    painter.setPen(QPen(outline.value_or(edge), outline ? 1.5 : 1));
    painter.drawEllipse(swatch);

    const QFont valueFont = monospaced(11, QFont::DemiBold);
    const QFont captionFont = designFont::system(9);
    const qreal valueHeight = QFontMetricsF(valueFont).height();
    const qreal captionHeight = QFontMetricsF(captionFont).height();
    const qreal left = swatch.right() + 7;
    const qreal top = height() / 2.0 - (valueHeight + captionHeight) / 2;
    painter.setFont(valueFont);
    painter.setPen(DesignColors::primary(scheme, 0.9));
    // The text of a pixel, shown as it is.
    painter.drawText(QRectF(left, top, width() - left, valueHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    painter.setFont(captionFont);
    // The caption turns green while the copied flag holds and tertiary otherwise.
    painter.setPen(m_copied ? PeltoSuccessGreen::color(scheme) : DesignColors::tertiary(scheme));
    painter.drawText(QRectF(left, top + valueHeight, width() - left, captionHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

// ---- Size ----

SizeReadout::SizeReadout(EditorView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setToolTip(tr("Image dimensions"));
    refresh();
}

void SizeReadout::refresh()
{
    const std::optional<Image> &image = m_view.model().capturedImage();
    // Without a capture the readout shows a dash, so the widget never goes empty.
    const QString value = image ? EditorView::dimensionLabel(*image) : QStringLiteral("—");
    if (value == m_value)
        return;
    m_value = value;
    updateGeometry();
    update();
}

QSize SizeReadout::sizeHint() const
{
    // Measured against the same translated caption paintEvent draws.
    return {valueWidth(m_value, tr("Image size")), 30};
}

void SizeReadout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintValueOverCaption(painter, QRectF(rect()), m_value, tr("Image size"),
                          designContext::scheme(this));
}

// ---- Zoom ----

ZoomReadout::ZoomReadout(EditorView &view, QWidget *parent)
    : EditorMenuButton(
          new ZoomFace,
          [&view](QMenu &menu) {
              // Fit turns fit mode on with zoom 1. The other items turn it off and set their
              // factor, with 100% as 1 and 400% as 4.
              const struct {
                  const char *title;
                  bool fit;
                  double zoom;
              } items[] = {
                  {"Fit", true, 1}, {"100%", false, 1}, {"200%", false, 2}, {"400%", false, 4}};
              for (const auto &item : items) {
                  QAction *action = menu.addAction(QString::fromLatin1(item.title));
                  // Each action copies its item. The view is captured by reference, so it must
                  // outlive the menu. The connection dies with the menu.
                  QObject::connect(action, &QAction::triggered, &menu, [&view, item] {
                      // Fit mode is set before the zoom, in that order, for every item.
                      view.setFitZoom(item.fit);
                      view.setZoom(item.zoom);
                  });
              }
          },
          parent),
      m_view(view)
{
    setToolTip(tr("Zoom"));
    setAccessibleName(tr("Zoom"));
    refresh();
}

void ZoomReadout::refresh()
{
    // The cast holds only while face() returns the ZoomFace handed to the base constructor.
    static_cast<ZoomFace *>(face())->setValue(m_view.zoomLabel());
}

QString ZoomReadout::value() const
{
    return static_cast<ZoomFace *>(face())->value();
}

} // namespace vintrel
