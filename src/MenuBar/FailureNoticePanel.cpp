/*
 * Keeps failure texts and their tones in two parallel lists, adds new texts without duplicates up
 * to maxFailures, and sizes and draws the panel from them. Both fitHeight and paintEvent start
 * from wrapped(), which wraps each text at textWidth() in noticeFont(), so the fitted height and
 * the drawn blocks always agree. Each block is as tall as the larger of the symbol and its lines,
 * and failureGap separates blocks. Resizing recuts the opaque backing, and a left click released
 * inside the panel runs onDismiss.
 */
#include "MenuBar/FailureNoticePanel.h"

#include "Design/Controls/TextWrap.h"
#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Surfaces/OpaqueBacking.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vintrel {

namespace {

// Padding around the content, the cross's side and the gap after it, in points.
constexpr qreal padding = 14;
constexpr qreal symbolSide = 16;
constexpr qreal symbolGap = 10;
// Between one failure and the next, in points.
constexpr qreal failureGap = 8;

QFont noticeFont()
{
    return designFont::system(12, QFont::Medium);
}

qreal textWidth()
{
    // Room left beside the symbol: 320 - 2 × 14 - 16 - 10 = 266 points.
    return FailureNoticePanel::panelWidth - 2 * padding - symbolSide - symbolGap;
}

} // namespace

// Left alone by the window manager: among the windows it stacks, the last one raised (a popover
// opening over the notice) would come over it in the same layer.
FailureNoticePanel::FailureNoticePanel(const QString &text, commandFeedback::Tone tone)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus),
      m_failures{text}, m_tones{tone}
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Notice"));
    setCursor(Qt::PointingHandCursor);
    fitHeight();
}

FailureNoticePanel::~FailureNoticePanel() = default;

void FailureNoticePanel::add(const QString &text, commandFeedback::Tone tone)
{
    // A text already shown is dropped, so a repeated failure neither grows the panel nor changes
    // the tone it first had.
    if (m_failures.contains(text))
        return;
    m_failures.append(text);
    m_tones.append(tone);
    // Both lists lose their oldest entry together so that each tone stays beside its text; a
    // seventh distinct failure removes the first.
    while (m_failures.size() > maxFailures) {
        m_failures.removeFirst();
        m_tones.removeFirst();
    }
    // The height depends on the new lines, so it is refitted before the repaint.
    fitHeight();
    update();
}

QList<QStringList> FailureNoticePanel::wrapped() const
{
    QList<QStringList> result;
    for (const QString &failure : m_failures)
        result.append(textWrap::lines(failure, noticeFont(), textWidth()));
    return result;
}

QStringList FailureNoticePanel::lines() const
{
    QStringList all;
    for (const QStringList &failure : wrapped())
        all += failure;
    return all;
}

void FailureNoticePanel::fitHeight()
{
    const QList<QStringList> failures = wrapped();
    const qreal lineHeight = QFontMetricsF(noticeFont()).height();
    qreal content = 0;
    for (const QStringList &failure : failures)
        content += std::max<qreal>(symbolSide, failure.size() * lineHeight);
    // Gaps go only between blocks; std::max keeps an empty list from counting minus one gap.
    content += std::max<qsizetype>(0, failures.size() - 1) * failureGap;
    // Two one-line failures: 16 + 16 + 8 + 28 = 68 points high.
    setFixedSize(panelWidth, int(std::ceil(content + 2 * padding)));
}

void FailureNoticePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = designContext::scheme(this);
    const QRectF bounds = rect();
    QColor fill = DesignColors::windowMaterial(DesignColors::Material::ultraThin, scheme);
    if (opaqueBacking::needed(this))
        fill.setAlpha(255); // no compositor: nothing would show through anyway
    painter.fillPath(continuousCorners::roundedRect(bounds, cornerRadius), fill);
    continuousCorners::strokeInside(painter, bounds, cornerRadius, 1,
                                    DesignColors::primary(scheme, 0.12));

    const QFont font = noticeFont();
    const qreal lineHeight = QFontMetricsF(font).height();
    painter.setFont(font);
    const qreal x = padding + symbolSide + symbolGap;
    qreal top = padding;
    const QList<QStringList> texts = wrapped();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QStringList &failure = texts[i];
        // value() gives a default tone where the tone list is shorter than the text list.
        const bool failed = m_tones.value(i) == commandFeedback::Tone::failure;
        peltoSymbols::paint(
            painter,
            failed ? QStringLiteral("xmark.circle.fill") : QStringLiteral("checkmark.circle.fill"),
            QRectF(padding, top + (lineHeight - symbolSide) / 2, symbolSide, symbolSide),
            failed ? QColor(0xd7, 0x3a, 0x2f) : DesignColors::secondary(scheme));
        painter.setPen(DesignColors::primary(scheme));
        qreal y = top;
        for (const QString &line : failure) {
            painter.drawText(QRectF(x, y, textWidth(), lineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight;
        }
        // Same step as fitHeight's block height, so the last block ends at the bottom padding; the
        // gap added after it is not used.
        top += std::max<qreal>(symbolSide, failure.size() * lineHeight) + failureGap;
    }
}

void FailureNoticePanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release inside the panel dismisses it, so a press dragged off the panel and released
    // outside does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onDismiss)
        onDismiss();
}

void FailureNoticePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The rounded cut-out has to follow every height change that fitHeight makes.
    opaqueBacking::fitRoundedShape(this, cornerRadius);
}

} // namespace vintrel
