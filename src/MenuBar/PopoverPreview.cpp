#include "MenuBar/PopoverPreview.h"

#include "App/AppModel.h"
#include "App/CommandFeedback.h"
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
#include <QTextLayout>
#include <QUrl>

#include <cmath>

namespace vintrel {

namespace {

// Padding of the metadata strip and the gap between its rows, in points.
constexpr qreal stripSide = 12;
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

// The text broken into lines of at most `width`, at most `maxLines` of them; the last one
// carries an ellipsis when text is left over.
QStringList wrapped(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString plain = text;
    plain.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(plain, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            const QString rest =
                plain.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(plain.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

qreal lineHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}

} // namespace

PopoverPreview::PopoverPreview(CapturePopoverView &view) : QWidget(&view), m_view(view)
{
    setFixedHeight(int(std::lround(view.previewSize().height)));
    setCursor(Qt::PointingHandCursor);
    m_spin.setInterval(80);
    connect(&m_spin, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_spinClock.start();
}

QRectF PopoverPreview::imageRect() const
{
    const Size size = m_view.previewSize();
    return QRectF((width() - size.width) / 2, 0, size.width, size.height);
}

bool PopoverPreview::showsNaming() const
{
    return m_view.namingThisShot() && m_view.currentMetadata().title.isEmpty();
}

bool PopoverPreview::showsMetadata() const
{
    const auto metadata = m_view.currentMetadata();
    return showsNaming() || !metadata.title.isEmpty() || !metadata.summary.isEmpty();
}

QStringList PopoverPreview::titleLines() const
{
    return wrapped(m_view.currentMetadata().title, previewTitleFont(), width() - 2 * stripSide, 2);
}

QStringList PopoverPreview::summaryLines() const
{
    return wrapped(m_view.currentMetadata().summary, summaryFont(), width() - 2 * stripSide, 2);
}

std::optional<QString> PopoverPreview::capsuleText() const
{
    if (m_view.toast())
        return m_view.toast();
    if (m_view.hovered())
        return thumbnailActions::title(*m_view.hovered());
    return std::nullopt;
}

void PopoverPreview::refresh()
{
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
    if (const auto text = capsuleText())
        paintCapsule(painter, *text, m_view.toast().has_value());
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
        content = std::max<qreal>(lineHeight(namingFont()), 12);
    } else {
        content = title.size() * lineHeight(previewTitleFont()) +
                  summary.size() * lineHeight(summaryFont());
        if (!title.isEmpty() && !summary.isEmpty())
            content += rowGap;
    }
    const QRectF strip(0, height() - stripBottom - content - stripTop, width(),
                       stripTop + content + stripBottom);
    QLinearGradient fade(strip.topLeft(), strip.bottomLeft());
    fade.setColorAt(0, DesignColors::black(0));
    fade.setColorAt(0.5, DesignColors::black(0.62));
    fade.setColorAt(1, DesignColors::black(0.82));
    painter.fillRect(strip, fade);

    const QColor shadow = DesignColors::black(0.45);
    auto drawText = [&](const QRectF &box, const QString &text, const QFont &font,
                        const QColor &color) {
        painter.setFont(font);
        painter.setPen(shadow);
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
            painter.setPen(QPen(DesignColors::white(0.25 + 0.75 * (((i - turn + 12) % 12) / 11.0)),
                                1.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side / 2));
            painter.rotate(30);
        }
        painter.restore();
        drawText(QRectF(stripSide + side + 8, y, inner - side - 8, content), tr("Naming…"),
                 namingFont(), DesignColors::white());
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

void PopoverPreview::paintCapsule(QPainter &painter, const QString &text, bool isToast)
{
    const commandFeedback::Tone tone =
        isToast ? commandFeedback::toneOf(text) : commandFeedback::Tone::neutral;
    const bool saved = tone == commandFeedback::Tone::success;
    const bool failed = tone == commandFeedback::Tone::failure;
    const ColorScheme scheme = designContext::scheme(this);
    const QColor color = saved    ? PeltoSuccessGreen::color(scheme)
                         : failed ? DesignColors::red(scheme)
                                  : DesignColors::primary(scheme);
    const QFont font = capsuleFont();
    const QFontMetricsF metrics(font);
    const qreal symbol = (saved || failed) ? 14 + 6 : 0;
    const qreal maxText = width() - 2 * 12 - 24 - symbol;
    const QString shown = metrics.elidedText(
        QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideMiddle, maxText);
    const qreal contentWidth = symbol + metrics.horizontalAdvance(shown);
    const QSizeF size(contentWidth + 24, metrics.height() + 12);
    const QRectF capsule(QPointF((width() - size.width()) / 2, height() - size.height()), size);
    QColor fill = DesignColors::material(DesignColors::Material::thin, scheme);
    fill.setAlphaF(std::max<qreal>(fill.alphaF(), 0.92));
    painter.fillPath(continuousCorners::capsule(capsule.translated(0, 2)),
                     DesignColors::black(0.18));
    painter.fillPath(continuousCorners::capsule(capsule), fill);
    qreal x = capsule.left() + 12;
    if (saved || failed) {
        peltoSymbols::paint(painter,
                            saved ? QStringLiteral("checkmark.circle.fill")
                                  : QStringLiteral("xmark.circle.fill"),
                            QRectF(x, capsule.center().y() - 7, 14, 14), color);
        x += symbol;
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, capsule.top(), capsule.right() - 12 - x, capsule.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void PopoverPreview::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && imageRect().contains(event->position()))
        m_pressAt = event->position().toPoint();
}

void PopoverPreview::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - *m_pressAt).manhattanLength() <
        QApplication::startDragDistance())
        return;
    m_pressAt.reset();
    startDrag();
}

void PopoverPreview::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressAt && event->button() == Qt::LeftButton;
    m_pressAt.reset();
    if (click)
        m_view.run(ThumbnailAction::edit);
}

void PopoverPreview::startDrag()
{
    const Image &image = m_view.previewImage();
    const auto png = ExportService::pngData(image);
    if (!png)
        return;
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), *png);
    if (const auto path = popoverDragFile::write(*png, QString()))
        data->setUrls({QUrl::fromLocalFile(path.value())});
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QSize thumb = imageRect().size().toSize() / 2;
    if (!thumb.isEmpty())
        drag->setPixmap(QPixmap::fromImage(image.bitmap().scaled(
            thumb * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The drag runs its own loop: the popover must outlive it even when it closes meanwhile.
    m_view.runNestedLoop([drag] { drag->exec(Qt::CopyAction); });
}

} // namespace vintrel
