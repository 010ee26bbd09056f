/*
 * Draws plain text line by line with QPainter, in a colour resolved from its tone and the widget's
 * scheme at each paint. Lines come from lines(), which keeps up to four wrap results keyed by
 * width; unwrapped text keys every request at width 0. setText, setWraps and font changes drop
 * that cache and the measured natural width, then call updateGeometry so layouts ask again.
 * sizeHint, heightForWidth and paintEvent all read the same cached lines, so a size asked for and
 * a paint at the same width share one wrap.
 */
#include "Design/Controls/DesignText.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vintrel {

DesignText::DesignText(const QString &text, const QFont &font, Tone tone, QWidget *parent)
    : QWidget(parent), m_text(text), m_tone(tone)
{
    setFont(font);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void DesignText::setText(const QString &text)
{
    // An unchanged text keeps its cached lines and triggers no relayout.
    if (text == m_text)
        return;
    m_text = text;
    forgetLines();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void DesignText::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

void DesignText::setCustomColor(std::function<QColor(const QWidget *)> color)
{
    m_custom = std::move(color);
    // Setting a function also switches the tone, so the custom colour is used from the next paint
    // on.
    m_tone = Tone::custom;
    update();
}

void DesignText::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void DesignText::setWraps(bool wraps)
{
    m_wraps = wraps;
    forgetLines();
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(wraps ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    // A fixed height would hold wrapped text to its height at its natural width, cutting off
    // the lines it takes when the layout gives it less width than that.
    policy.setVerticalPolicy(wraps ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    updateGeometry();
}

void DesignText::setLineSpacing(qreal extra)
{
    m_extraSpacing = extra;
    updateGeometry();
}

void DesignText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QColor DesignText::resolvedColor() const
{
    const ColorScheme scheme = designContext::scheme(this);
    QColor color;
    switch (m_tone) {
    case Tone::primary:
        color = DesignColors::primary(scheme);
        break;
    case Tone::secondary:
        color = DesignColors::secondary(scheme);
        break;
    case Tone::tertiary:
        color = DesignColors::tertiary(scheme);
        break;
    case Tone::accent:
        color = DesignColors::textTint(designContext::accent(this), scheme);
        break;
    case Tone::custom:
        color = m_custom ? m_custom(this) : DesignColors::primary(scheme);
        break;
    }
    return DesignColors::withOpacity(color, m_opacity);
}

qreal DesignText::lineHeight() const
{
    return QFontMetricsF(font()).height();
}

void DesignText::forgetLines()
{
    m_wrapped.clear();
    m_naturalWidth.reset();
}

// The returned reference points into m_wrapped, so it is invalidated by the next call that adds an
// entry, or by forgetLines; callers use it at once.
const QList<DesignText::Line> &DesignText::lines(qreal width) const
{
    // Unwrapped lines are the same at every width.
    const qreal key = m_wraps ? width : 0;
    const auto found = std::find_if(m_wrapped.begin(), m_wrapped.end(),
                                    [&](const Wrapped &entry) { return entry.width == key; });
    if (found != m_wrapped.end())
        return found->lines;
    constexpr std::size_t kept = 4;
    // With four widths kept, a fifth width evicts the oldest entry, the one at the front.
    if (m_wrapped.size() >= kept)
        m_wrapped.erase(m_wrapped.begin());
    m_wrapped.push_back({key, wrap(key)});
    return m_wrapped.back().lines;
}

QList<DesignText::Line> DesignText::wrap(qreal width) const
{
    QList<Line> result;
    const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (!m_wraps) {
            result.append({paragraph, QFontMetricsF(font()).horizontalAdvance(paragraph)});
            continue;
        }
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A width below 1 is raised to 1, so a zero or negative width still wraps at a
            // positive width.
            line.setLineWidth(std::max<qreal>(width, 1));
            // Each line's text is trimmed of surrounding whitespace, while its width is the
            // layout's natural text width.
            result.append({paragraph.mid(line.textStart(), line.textLength()).trimmed(),
                           line.naturalTextWidth()});
        }
        layout.endLayout();
        // An empty paragraph, as from two consecutive newlines, also gets an empty line of width
        // 0.
        if (paragraph.isEmpty())
            result.append({QString(), 0});
    }
    return result;
}

QSize DesignText::sizeHint() const
{
    qreal width = 0;
    const QList<Line> all = m_wraps ? QList<Line>() : lines(0);
    if (m_wraps) {
        if (!m_naturalWidth) {
            const QFontMetricsF metrics(font());
            qreal widest = 0;
            for (const QString &paragraph : m_text.split(QLatin1Char('\n')))
                widest = std::max(widest, metrics.horizontalAdvance(paragraph));
            m_naturalWidth = widest;
        }
        // Wrapped text hints at its widest paragraph, capped at 360. Paragraphs 200 and 500 wide
        // give a hint 360 wide, with the height heightForWidth returns at 360.
        width = std::min<qreal>(*m_naturalWidth, 360);
        return QSize(int(std::ceil(width)), heightForWidth(int(std::ceil(width))));
    }
    for (const Line &line : all)
        width = std::max(width, line.width);
    // One line height per line, plus spacing between neighbours. Three lines of 16 with spacing 4
    // give 3*16 + 2*4 = 56.
    const qreal height = all.size() * lineHeight() + (all.size() - 1) * m_extraSpacing;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize DesignText::minimumSizeHint() const
{
    // Wrapped text takes its real height from heightForWidth; its minimum is the height at its
    // natural width, so a narrow guess never props a whole window up.
    if (m_wraps) {
        const QSize natural = sizeHint();
        return QSize(std::min(natural.width(), 60), natural.height());
    }
    return sizeHint();
}

int DesignText::heightForWidth(int width) const
{
    // Layouts ask at the width they offer, which may pass the text's maximum; it wraps at the
    // width it will get.
    const QList<Line> &all = lines(std::min(width, maximumWidth()));
    const qreal height =
        all.size() * lineHeight() + std::max<qsizetype>(0, all.size() - 1) * m_extraSpacing;
    return int(std::ceil(height));
}

void DesignText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(resolvedColor());
    painter.setFont(font());
    const QList<Line> &all = lines(width());
    const qreal step = lineHeight() + m_extraSpacing;
    const qreal total = all.size() * lineHeight() + (all.size() - 1) * m_extraSpacing;
    qreal y = 0;
    // Vertical alignment places the block of lines as a whole; with neither flag the block starts
    // at 0. With height 40 and a total of 32, AlignVCenter starts at y = 4.
    if (m_alignment & Qt::AlignVCenter)
        y = (height() - total) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y = height() - total;
    const qreal ascent = QFontMetricsF(font()).ascent();
    for (const Line &line : all) {
        qreal x = 0;
        if (m_alignment & Qt::AlignHCenter)
            x = (width() - line.width) / 2;
        else if (m_alignment & Qt::AlignRight)
            x = width() - line.width;
        // drawText takes a baseline point, so the font's ascent is added to the line's top.
        painter.drawText(QPointF(x, y + ascent), line.text);
        y += step;
    }
}

void DesignText::changeEvent(QEvent *event)
{
    // A new font changes every measured width and the line height, so the cache and the natural
    // width are dropped.
    if (event->type() == QEvent::FontChange) {
        forgetLines();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

} // namespace vintrel
