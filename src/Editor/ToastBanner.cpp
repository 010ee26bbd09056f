/*
 * Shows an editor command's feedback as a capsule pinned to a screen's bottom-left corner.
 * setMessage stores the text, re-places the widget and animates m_presence toward 1 or 0. The
 * presence callback then toggles visibility and repaints. sizeHint and paintEvent both wrap
 * through lines(), which depends on m_screen, so the size is only right once placeIn has a screen.
 * m_shown keeps the last text, so kind, colours and fade-out still draw after the message is
 * cleared.
 */
#include "Editor/ToastBanner.h"

#include "App/CommandFeedback.h"
#include "Design/Controls/TextWrap.h"
#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Surfaces/SoftShadow.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoMotion.h"
#include "Design/Tokens/PeltoSuccessGreen.h"
#include "Design/Tokens/PeltoSymbols.h"

#include <QPainter>

namespace vintrel {

namespace {

// These layout constants are shared by lines(), sizeHint and paintEvent, so changing one moves the
// text and the width together.
constexpr int sidePadding = 12;
constexpr int toastVerticalPadding = 8;
constexpr int toastSymbolSide = 13;
constexpr int symbolGap = 6;
// The widest a line of text gets before the message wraps, in points.
constexpr int maxTextWidth = 320;

QFontMetricsF metricsOf(const QWidget *widget)
{
    return QFontMetricsF(widget->font());
}

} // namespace

ToastBanner::Kind ToastBanner::kindOf(const QString &message)
{
    switch (commandFeedback::toneOf(message)) {
    case commandFeedback::Tone::success:
        return Kind::success;
    case commandFeedback::Tone::failure:
        return Kind::failure;
    case commandFeedback::Tone::neutral:
        break;
    }
    return Kind::neutral;
}

QStringList ToastBanner::lines() const
{
    // A long message (a failure with its reason) wraps rather than running under the popover
    // that may stand on the right of the screen, or past the screen's edge.
    qreal room = maxTextWidth;
    // Room is the screen width less both margins, both paddings, the symbol, the gap and 2 for the
    // border inset. On a 300-wide screen that is 300 − 24 − 24 − 13 − 6 − 2 = 231, below the 320
    // cap. The 40 floor keeps a tiny screen from producing zero or negative room.
    if (m_screen.isValid())
        room = std::min<qreal>(room, m_screen.width() - 2 * margin - 2 * sidePadding -
                                         toastSymbolSide - symbolGap - 2);
    return textWrap::lines(m_shown, font(), std::max<qreal>(room, 40));
}

// Success and neutral both use the checkmark; only failure gets the cross.
QString ToastBanner::symbolOf(Kind kind)
{
    return kind == Kind::failure ? QStringLiteral("xmark.circle.fill")
                                 : QStringLiteral("checkmark.circle.fill");
}

// The callback hides the widget only once presence has faded below 0.001 and no message is
// pending. Mouse transparency lets clicks reach what is beneath. The shadow's alpha follows
// presence, so it fades with the capsule.
ToastBanner::ToastBanner(QWidget *parent)
    : QWidget(parent), m_presence(new AnimatedValue(0, this, [this] {
          setVisible(m_presence->value() > 0.001 || m_message.has_value());
          update();
      }))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(designFont::system(11, QFont::DemiBold));
    new SoftShadow(this, [this] {
        const QRectF capsule = QRectF(rect()).adjusted(1, 1, -1, -1);
        return SoftShadow::Params{continuousCorners::capsule(capsule),
                                  DesignColors::black(0.16 * m_presence->value()), 6,
                                  QPointF(0, 2)};
    });
    hide();
}

// An equal message returns early so it does not restart the animation. When clearing, m_shown is
// left as it was so the text stays visible while it fades out.
void ToastBanner::setMessage(const std::optional<QString> &message)
{
    if (message == m_message)
        return;
    m_message = message;
    if (message)
        m_shown = *message;
    placeIn(m_screen);
    if (message) {
        show();
        raise();
    }
    m_presence->animateTo(message ? 1 : 0, PeltoMotion::insert(designContext::reduceMotion()));
    update();
}

// Width is 24 + 13 + 6 + the widest line + 2, and height is 16 + max(lines × line height, 13) + 2.
// An empty list counts as one line. For example, one 100-wide line at height 14 gives 145×32.
QSize ToastBanner::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QStringList shown = lines();
    int text = 0;
    for (const QString &line : shown)
        text = std::max(text, metrics.horizontalAdvance(line));
    const int height =
        std::max(int(std::max<qsizetype>(shown.size(), 1)) * metrics.height(), toastSymbolSide);
    return {sidePadding * 2 + toastSymbolSide + symbolGap + text + 2,
            toastVerticalPadding * 2 + height + 2};
}

void ToastBanner::placeIn(const QRect &screen)
{
    m_screen = screen;
    const QSize size = sizeHint();
    // QRect::bottom() is inclusive (top + height − 1), so the +1 puts the banner's bottom edge
    // exactly `margin` above the screen's edge.
    setGeometry(screen.left() + margin, screen.bottom() + 1 - margin - size.height(), size.width(),
                size.height());
}

QColor ToastBanner::textColor() const
{
    const ColorScheme scheme = designContext::scheme(this);
    switch (kind()) {
    case Kind::success:
        return PeltoSuccessGreen::color(scheme);
    case Kind::failure:
        return DesignColors::red(scheme);
    case Kind::neutral:
        break;
    }
    return DesignColors::secondary(scheme);
}

// Success gets a faint green edge; failure and neutral share a faint primary edge.
QColor ToastBanner::borderColor() const
{
    if (kind() == Kind::success)
        return DesignColors::withOpacity(PeltoSuccessGreen::color(designContext::scheme(this)),
                                         0.22);
    return DesignColors::primary(designContext::scheme(this), 0.08);
}

void ToastBanner::paintEvent(QPaintEvent *)
{
    const qreal presence = m_presence->value();
    if (presence <= 0)
        return;
    const ColorScheme scheme = designContext::scheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(presence);
    // Grows from 0.94 as it fades in, unless motion is reduced.
    if (!designContext::reduceMotion()) {
        // The scale is applied about the centre, so the capsule grows in place rather than from
        // its top-left corner.
        const qreal scale = 0.94 + 0.06 * presence;
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    }
    const QRectF capsule = QRectF(rect()).adjusted(1, 1, -1, -1);
    // One line is a capsule; a wrapped message keeps the ends of one line's.
    const QStringList shown = lines();
    const qreal lineHeight = metricsOf(this).height();
    // A wrapped banner uses the radius a one-line capsule would have, so its corners match the
    // single-line shape instead of becoming a tall pill.
    const qreal radius =
        shown.size() > 1
            ? (toastVerticalPadding * 2 + std::max<qreal>(lineHeight, toastSymbolSide)) / 2
            : capsule.height() / 2;
    const QPainterPath shape = shown.size() > 1 ? continuousCorners::roundedRect(capsule, radius)
                                                : continuousCorners::capsule(capsule);
    const bool dark = scheme == ColorScheme::dark;
    painter.fillPath(shape, dark ? QColor(0x32, 0x33, 0x38, 242) : QColor(0xfb, 0xfb, 0xfc, 242));
    continuousCorners::strokeInside(painter, capsule, radius, 0.5, borderColor());

    const QColor colour = textColor();
    // When wrapped, the symbol aligns with the centre of the first line rather than the centre of
    // the whole block.
    const qreal firstLine = shown.size() > 1 ? capsule.top() + toastVerticalPadding + lineHeight / 2
                                             : capsule.center().y();
    const QRectF symbol(capsule.left() + sidePadding, firstLine - toastSymbolSide / 2.0,
                        toastSymbolSide, toastSymbolSide);
    peltoSymbols::paint(painter, symbolOf(kind()), symbol, colour);
    painter.setPen(colour);
    painter.setFont(font());
    const qreal left = symbol.right() + symbolGap;
    const qreal width = capsule.right() - symbol.right() - symbolGap - sidePadding + 1;
    if (shown.size() <= 1) {
        painter.drawText(QRectF(left, capsule.top(), width, capsule.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_shown);
        return;
    }
    qreal y = capsule.top() + toastVerticalPadding;
    for (const QString &line : shown) {
        painter.drawText(QRectF(left, y, width, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

} // namespace vintrel
