#include "MenuBar/MenuBarRow.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Design/Tokens/TabularDigits.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace vintrel {

namespace {

constexpr int rowHorizontalPadding = 10;
constexpr int rowVerticalPadding = 6;
constexpr int insetExtra = 10;
constexpr int rowSpacing = 10;
constexpr int wellWidth = 18;
constexpr int wellHeight = 16;
constexpr int minSpacer = 12;
constexpr int trailingSide = 10;
constexpr qreal rowCornerRadius = 6;

QFont rowTitleFont()
{
    return designFont::system(13);
}

// Draws a one-line title centred vertically in `rect`. Qt 6.4 picks no colour face for a
// character that asks for emoji presentation (U+FE0F after it), and Inter has a plain heart of
// its own, so such a character is set in the colour emoji face here.
void drawTitle(QPainter &painter, const QRect &rect, const QString &text)
{
    QTextLayout layout(text, rowTitleFont());
    QList<QTextLayout::FormatRange> emoji;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != QChar(0xFE0F))
            continue;
        const qsizetype start = (i >= 2 && text[i - 1].isLowSurrogate()) ? i - 2 : i - 1;
        QTextCharFormat format;
        format.setFontFamilies({QStringLiteral("Noto Color Emoji")});
        emoji.push_back({int(start), int(i + 1 - start), format});
    }
    layout.setFormats(emoji);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(rect.width());
    layout.endLayout();
    layout.draw(&painter, QPointF(rect.left(), rect.center().y() + 0.5 - line.height() / 2));
}
// A point smaller than the panel was drawn for: the modifiers' names here ("Ctrl+Alt+Shift+")
// are far longer than their glyphs, and the longest row of the defaults must fit the panel.
QFont shortcutFont()
{
    return designFont::system(11, QFont::Medium);
}

} // namespace

MenuBarRow::MenuBarRow(Content content, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_content(std::move(content)), m_action(std::move(action))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEnabled(m_content.isEnabled);
    setText(m_content.title);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_content.isEnabled && m_action)
            m_action();
    });
}

void MenuBarRow::setContent(Content content)
{
    m_content = std::move(content);
    setEnabled(m_content.isEnabled);
    setText(m_content.title);
    updateGeometry();
    update();
}

int MenuBarRow::titleOffset() const
{
    return rowHorizontalPadding + (m_content.inset ? insetExtra : 0) + wellWidth + rowSpacing;
}

QSize MenuBarRow::sizeHint() const
{
    const QFontMetrics title(rowTitleFont());
    int width =
        titleOffset() + title.horizontalAdvance(m_content.title) + minSpacer + rowHorizontalPadding;
    if (m_content.shortcut)
        width += int(std::ceil(tabularDigits::width(shortcutFont(), *m_content.shortcut)));
    if (m_content.trailing)
        width += rowSpacing + trailingSide;
    const int height = std::max(wellHeight, title.height()) + 2 * rowVerticalPadding;
    return QSize(width, height);
}

void MenuBarRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = designContext::scheme(this);
    const bool hovered = m_hovered && m_content.isEnabled;
    const QColor accent = designContext::accent(this);

    if (hovered) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), rowCornerRadius, rowCornerRadius);
        // White text reads on it.
        painter.fillPath(background, DesignColors::accentFill(accent));
    }
    const QColor primary = hovered ? Qt::white : DesignColors::primary(scheme);
    const QColor secondary = hovered ? DesignColors::white(0.85) : DesignColors::secondary(scheme);

    int x = rowHorizontalPadding + (m_content.inset ? insetExtra : 0);
    const int midY = height() / 2;
    if (m_content.symbol)
        peltoSymbols::paint(painter, *m_content.symbol,
                            QRectF(x, midY - wellHeight / 2.0, wellWidth, wellHeight), primary);
    x += wellWidth + rowSpacing;

    int right = width() - rowHorizontalPadding;
    if (m_content.trailing) {
        peltoSymbols::paint(
            painter, *m_content.trailing,
            QRectF(right - trailingSide, midY - trailingSide / 2.0, trailingSide, trailingSide),
            secondary);
        right -= trailingSide + rowSpacing;
    }
    if (m_content.shortcut) {
        painter.setFont(shortcutFont());
        painter.setPen(secondary);
        const int w = int(std::ceil(tabularDigits::width(shortcutFont(), *m_content.shortcut)));
        tabularDigits::draw(painter, QRectF(right - w, 0, w, height()), Qt::AlignRight,
                            *m_content.shortcut);
        right -= w + minSpacer;
    }
    painter.setFont(rowTitleFont());
    painter.setPen(primary);
    const QString title = QFontMetrics(rowTitleFont())
                              .elidedText(m_content.title, Qt::ElideRight, std::max(0, right - x));
    drawTitle(painter, QRect(x, 0, std::max(0, right - x), height()), title);
}

void MenuBarRow::enterEvent(QEnterEvent *)
{
    setHovered(true);
}

void MenuBarRow::leaveEvent(QEvent *)
{
    clearHover();
}

void MenuBarRow::hideEvent(QHideEvent *event)
{
    // A row hidden under the pointer (the "More" group closing, the panel going) hears of no
    // leave; shown again, it must not come back lit.
    QAbstractButton::hideEvent(event);
    clearHover();
}

void MenuBarRow::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
}

} // namespace vintrel
