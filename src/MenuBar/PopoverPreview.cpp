/*
 * Draws the top of the capture popover. It shows the preview image centred at the size the view
 * gives, a darkened strip at the bottom with the capture's title and summary (or a spinner while
 * it is being named), and a floating note: a toast, a failure or the hovered action's name.
 * Everything is read from CapturePopoverView on each paint. refresh() is the call for when that
 * state changes, and it also starts or stops the spinner's timer. A click on the image runs the
 * edit action; a drag past the system threshold hands the image out as PNG data and, when a
 * temporary file can be written, also as a file URL.
 */
#include "MenuBar/PopoverPreview.h"

#include "App/AppModel.h"
#include "App/CommandFeedback.h"
#include "Design/Controls/TextWrap.h"
#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSuccessGreen.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "MenuBar/CapturePopoverView.h"
#include "MenuBar/PopoverDragFile.h"
#include "Rendering/ExportService.h"

#include <QApplication>
#include <QDrag>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QToolTip>
#include <QUrl>

#include <cmath>

namespace vintrel {

namespace {

// Padding of the metadata strip and the gap between its rows, in points.
constexpr qreal stripSide = 12;
// The top padding is the largest, so the gradient has room to fade in above the first line of
// text.
constexpr qreal stripTop = 28;
constexpr qreal stripBottom = 10;
constexpr qreal rowGap = 3;

QFont previewTitleFont()
{
    return designFont::system(12, QFont::DemiBold);
}
QFont summaryFont()
{
    return designFont::system(11, QFont::Medium);
}
QFont namingFont()
{
    return designFont::system(11, QFont::DemiBold);
}
QFont capsuleFont()
{
    return designFont::system(12, QFont::DemiBold);
}

qreal lineHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}

} // namespace

PopoverPreview::PopoverPreview(CapturePopoverView &view) : QWidget(&view), m_view(view)
{
    // The widget is exactly as tall as the preview image; the strip and the note are painted over
    // the image's lower part.
    setFixedHeight(int(std::lround(view.previewSize().height)));
    setCursor(Qt::PointingHandCursor);
    // The 80 ms tick matches the step of the spoke clock in paintMetadata, so each tick moves the
    // spinner by one spoke.
    m_spin.setInterval(80);
    connect(&m_spin, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_spinClock.start();
}

QRectF PopoverPreview::imageRect() const
{
    const Size size = m_view.previewSize();
    // The image is centred across the width and top-aligned; it may be narrower than the widget.
    return QRectF((width() - size.width) / 2, 0, size.width, size.height);
}

bool PopoverPreview::showsNaming() const
{
    // The naming spinner shows only while no title has arrived.
    return m_view.namingThisShot() && m_view.currentMetadata().title.isEmpty();
}

bool PopoverPreview::showsMetadata() const
{
    const auto metadata = m_view.currentMetadata();
    return showsNaming() || !metadata.title.isEmpty() || !metadata.summary.isEmpty();
}

QStringList PopoverPreview::titleLines() const
{
    // At most two lines fit, within the strip's side padding.
    return textWrap::lines(m_view.currentMetadata().title, previewTitleFont(),
                           width() - 2 * stripSide, 2);
}

QStringList PopoverPreview::summaryLines() const
{
    return textWrap::lines(m_view.currentMetadata().summary, summaryFont(), width() - 2 * stripSide,
                           2);
}

std::optional<QString> PopoverPreview::capsuleText() const
{
    // The sources are taken in order, toast, then failure, then the hovered action's title, so a
    // toast hides a failure note while it shows.
    if (m_view.toast())
        return m_view.toast();
    if (m_view.failure())
        return m_view.failure();
    if (m_view.hovered())
        return thumbnailActions::title(*m_view.hovered());
    return std::nullopt;
}

std::optional<PopoverPreview::Capsule> PopoverPreview::capsule() const
{
    const auto text = capsuleText();
    if (!text)
        return std::nullopt;
    Capsule capsule;
    capsule.text = *text;
    const bool toast = m_view.toast().has_value();
    // A toast of a command that did not happen (a copy the clipboard refused) reads as the
    // failure note does.
    const commandFeedback::Tone tone =
        toast ? commandFeedback::toneOf(*text) : commandFeedback::Tone::neutral;
    capsule.saved = tone == commandFeedback::Tone::success;
    // A failure shown without a toast is always a failure; a toast is one only when its tone says
    // so.
    capsule.failed = tone == commandFeedback::Tone::failure || (!toast && m_view.failure());
    const QFontMetricsF metrics(capsuleFont());
    const qreal symbol = (capsule.saved || capsule.failed) ? 14 + 6 : 0;
    // The text gets the width less 12 points of space beside the note on each side, the note's own
    // 12-point padding on each side, and the symbol. In a 300-point preview with a symbol that
    // leaves 300 − 24 − 24 − 20 = 232.
    const qreal maxText = width() - 2 * 12 - 24 - symbol;
    if (capsule.failed) {
        // A failure keeps its reason: two lines, the second cut at its start when the text
        // is longer, so that the end of the reason stays, and the whole text on hover.
        capsule.lines = textWrap::lines(*text, capsuleFont(), maxText, 2, Qt::ElideLeft);
        const auto withoutSpaces = [](QString words) {
            return words.remove(QRegularExpression(QStringLiteral("\\s")));
        };
        // Spaces are left out of the comparison because wrapping can drop or move them at the line
        // break; only lost letters count as cut.
        capsule.elided = withoutSpaces(capsule.lines.join(QString())) != withoutSpaces(*text);
    } else {
        // Newlines are flattened so the note stays one line, and it is cut in the middle so both
        // ends remain.
        const QString line = metrics.elidedText(
            QString(*text).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideMiddle, maxText);
        capsule.lines = {line};
        // A toast that had a newline differs from its flattened line, so it counts as cut and its
        // tooltip shows the whole text.
        capsule.elided = line != *text;
    }
    qreal widest = 0;
    for (const QString &line : std::as_const(capsule.lines))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The height adds 6 points above and below the lines. The note is centred across the width and
    // rests on the preview's bottom edge.
    const QSizeF size(symbol + widest + 24, capsule.lines.size() * metrics.height() + 12);
    capsule.rect = QRectF(QPointF((width() - size.width()) / 2, height() - size.height()), size);
    return capsule;
}

void PopoverPreview::refresh()
{
    // The timer starts only when it is not already running, so repeated refreshes do not reset its
    // phase.
    if (showsNaming() && !m_spin.isActive())
        m_spin.start();
    else if (!showsNaming())
        m_spin.stop();
    update();
}

void PopoverPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The popover's top corners round the preview too.
    QPainterPath clip =
        continuousCorners::roundedRect(QRectF(0, 0, width(), height() + 2 * 14), 14);
    painter.setClipPath(clip);
    const Image &image = m_view.previewImage();
    if (!image.isNull())
        painter.drawImage(imageRect(), image.bitmap());
    paintMetadata(painter);
    // The note is painted last, over both the image and the strip.
    if (const auto shown = capsule())
        paintCapsule(painter, *shown);
}

bool PopoverPreview::event(QEvent *event)
{
    // Only tooltip events are handled here; every other event goes to the base class.
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // Only a note cut short names itself in full, and only over the note.
    const auto *help = static_cast<QHelpEvent *>(event);
    const auto shown = capsule();
    // The text is escaped and wrapped in a paragraph so it shows as rich text while any markup in
    // the note stays literal. The event counts as handled in both branches, so the widget's own
    // tooltip is not shown here.
    if (shown && shown->elided && shown->rect.contains(help->pos()))
        QToolTip::showText(help->globalPos(),
                           QStringLiteral("<p>%1</p>").arg(shown->text.toHtmlEscaped()), this,
                           shown->rect.toAlignedRect());
    else
        QToolTip::hideText();
    return true;
}

void PopoverPreview::paintMetadata(QPainter &painter)
{
    if (!showsMetadata())
        return;
    const qreal inner = width() - 2 * stripSide;
    const bool naming = showsNaming();
    const QStringList title = naming ? QStringList() : titleLines();
    const QStringList summary = naming ? QStringList() : summaryLines();
    qreal content = 0;
    if (naming) {
        // The naming row is at least 12 points tall, so the 12-point spinner fits.
        content = std::max<qreal>(lineHeight(namingFont()), 12);
    } else {
        content = title.size() * lineHeight(previewTitleFont()) +
                  summary.size() * lineHeight(summaryFont());
        if (!title.isEmpty() && !summary.isEmpty())
            content += rowGap;
    }
    // The strip grows up from the bottom. With one 15-point title line and one 14-point summary
    // line, content is 32 and the strip is 28 + 32 + 10 = 70 points tall.
    const QRectF strip(0, height() - stripBottom - content - stripTop, width(),
                       stripTop + content + stripBottom);
    QLinearGradient fade(strip.topLeft(), strip.bottomLeft());
    // The fade runs from clear at the top to 0.82 black at the bottom, keeping white text readable
    // over any image.
    fade.setColorAt(0, DesignColors::black(0));
    fade.setColorAt(0.5, DesignColors::black(0.62));
    fade.setColorAt(1, DesignColors::black(0.82));
    painter.fillRect(strip, fade);

    const QColor shadow = DesignColors::black(0.45);
    auto drawText = [&](const QRectF &box, const QString &text, const QFont &font,
                        const QColor &color) {
        painter.setFont(font);
        painter.setPen(shadow);
        // A darker copy 1 point lower gives each line a drop shadow.
        painter.drawText(box.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.setPen(color);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    qreal y = strip.top() + stripTop;
    if (naming) {
        const qreal side = 12;
        const QPointF centre(stripSide + side / 2, y + content / 2);
        // An indeterminate spinner: twelve spokes, the brightest one turning.
        const int turn = int(m_spinClock.elapsed() / 80) % 12;
        painter.save();
        painter.translate(centre);
        for (int i = 0; i < 12; ++i) {
            // Brightness depends on how far each spoke comes after the turning one. The spoke at
            // turn gets 0.25 and the one just before it gets 1.0, so a bright head trails off into
            // dimmer spokes.
            painter.setPen(QPen(DesignColors::white(0.25 + 0.75 * (((i - turn + 12) % 12) / 11.0)),
                                1.5, Qt::SolidLine, Qt::RoundCap));
            // Each spoke runs from a quarter to half of the side (3 to 6 points) out from the
            // centre, rotated 30 degrees more for each of the twelve.
            painter.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side / 2));
            painter.rotate(30);
        }
        painter.restore();
        drawText(QRectF(stripSide + side + 8, y, inner - side - 8, content), tr("Naming…"),
                 namingFont(), DesignColors::white());
        // While naming, neither title nor summary lines are drawn.
        return;
    }
    for (const QString &line : title) {
        drawText(QRectF(stripSide, y, inner, lineHeight(previewTitleFont())), line,
                 previewTitleFont(), DesignColors::white());
        y += lineHeight(previewTitleFont());
    }
    if (!title.isEmpty() && !summary.isEmpty())
        y += rowGap;
    for (const QString &line : summary) {
        drawText(QRectF(stripSide, y, inner, lineHeight(summaryFont())), line, summaryFont(),
                 DesignColors::white(0.86));
        y += lineHeight(summaryFont());
    }
}

void PopoverPreview::paintCapsule(QPainter &painter, const Capsule &shown)
{
    const bool saved = shown.saved;
    const bool failed = shown.failed;
    const ColorScheme scheme = designContext::scheme(this);
    const QColor color = saved    ? PeltoSuccessGreen::color(scheme)
                         : failed ? DesignColors::red(scheme)
                                  : DesignColors::primary(scheme);
    const QFont font = capsuleFont();
    const QFontMetricsF metrics(font);
    const qreal symbol = (saved || failed) ? 14 + 6 : 0;
    const QRectF capsule = shown.rect;
    // One line is a capsule; a note of two keeps the ends of one line's.
    const qreal radius = (metrics.height() + 12) / 2;
    const QPainterPath outline = shown.lines.size() > 1
                                     ? continuousCorners::roundedRect(capsule, radius)
                                     : continuousCorners::capsule(capsule);
    QColor fill = DesignColors::material(DesignColors::Material::thin, scheme);
    // The fill is kept at least 0.92 opaque, so the note reads over the image.
    fill.setAlphaF(std::max<qreal>(fill.alphaF(), 0.92));
    // A 0.18 black copy 2 points lower serves as the note's shadow.
    painter.fillPath(outline.translated(0, 2), DesignColors::black(0.18));
    painter.fillPath(outline, fill);
    qreal x = capsule.left() + 12;
    if (saved || failed) {
        // The 14-point symbol is centred on the first line, not on the whole note.
        const qreal firstLine = capsule.top() + 6 + metrics.height() / 2;
        peltoSymbols::paint(painter,
                            saved ? QStringLiteral("checkmark.circle.fill")
                                  : QStringLiteral("xmark.circle.fill"),
                            QRectF(x, firstLine - 7, 14, 14), color);
        x += symbol;
    }
    painter.setFont(font);
    painter.setPen(color);
    qreal y = capsule.top() + 6;
    for (const QString &line : shown.lines) {
        painter.drawText(QRectF(x, y, capsule.right() - 12 - x, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.height();
    }
}

void PopoverPreview::mousePressEvent(QMouseEvent *event)
{
    // Only a press on the image starts a click or drag; presses in the empty sides are ignored.
    if (event->button() == Qt::LeftButton && imageRect().contains(event->position()))
        m_pressAt = event->position().toPoint();
}

void PopoverPreview::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton))
        return;
    // Until the pointer has moved the system drag distance (Manhattan length) from the press, the
    // gesture still counts as a click.
    if ((event->position().toPoint() - *m_pressAt).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // The press is cleared before the drag, so the release that ends it does not also count as a
    // click.
    m_pressAt.reset();
    startDrag();
}

void PopoverPreview::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a left release after a press on the image that never became a drag.
    const bool click = m_pressAt && event->button() == Qt::LeftButton;
    m_pressAt.reset();
    if (click)
        m_view.run(ThumbnailAction::edit);
}

void PopoverPreview::startDrag()
{
    const Image &image = m_view.previewImage();
    const auto png = ExportService::pngData(image);
    // Without PNG data no drag starts.
    if (!png)
        return;
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), *png);
    // When the temporary file cannot be written, the drag carries only the image data.
    if (const auto path = popoverDragFile::write(*png, QString()))
        data->setUrls({QUrl::fromLocalFile(path.value())});
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // The drag image is half the preview's size, scaled by the device pixel ratio so it stays
    // sharp on dense screens.
    const QSize thumb = imageRect().size().toSize() / 2;
    if (!thumb.isEmpty())
        drag->setPixmap(QPixmap::fromImage(image.bitmap().scaled(
            thumb * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The drag runs its own loop: the popover must outlive it even when it closes meanwhile.
    m_view.runNestedLoop([drag] { drag->exec(Qt::CopyAction); });
}

} // namespace vintrel
