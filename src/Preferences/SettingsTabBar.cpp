/*
 * Draws the settings tab bar: a row of SettingsTabButton on a glass card, with a pill widget
 * behind the selected button. setSelection stores the pill's present rectangle in m_from, moves
 * the selected flags and the focus, then drives m_travel from 0 to 1. Each change of m_travel
 * calls placePill, which interpolates from m_from to the selected button's geometry. The buttons
 * are event-filtered, so a move or resize of the selected button while no glide runs snaps the
 * pill to it. Each button paints its own symbol, title and keyboard-only focus ring.
 */
#include "Preferences/SettingsTabBar.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
namespace vintrel {

namespace {

// The pill and the focus ring share this radius, so their shapes match.
constexpr qreal tabPillRadius = 12;
constexpr int symbolHeight = 18;
constexpr int labelSpacing = 5;
// The button height is 8 + 18 + 5 + title line + 8; a 12-pixel title line gives 51.
constexpr int tabVerticalPadding = 8;

// The selected title is DemiBold and the others Medium, all at 9 pt.
QFont tabTitleFont(bool selected)
{
    return designFont::system(9, selected ? QFont::DemiBold : QFont::Medium);
}

// Interpolates each component linearly: x from 0 to 100 at t 0.25 gives 25.
QRectF lerp(const QRectF &a, const QRectF &b, qreal t)
{
    return {a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
            a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t};
}

} // namespace

// ---- SettingsTabButton

SettingsTabButton::SettingsTabButton(PreferenceTab tab, QWidget *parent)
    : QAbstractButton(parent), m_tab(tab)
{
    // The tab's id gives each button a distinct object name to find it by.
    setObjectName(QStringLiteral("tab.") + preferenceTabs::id(tab));
    setText(preferenceTabs::title(tab));
    setToolTip(preferenceTabs::title(tab).toHtmlEscaped());
    setAccessibleName(preferenceTabs::title(tab));
    setFocusPolicy(Qt::TabFocus);
    // Buttons expand horizontally so they share the row evenly; each is added with stretch 1.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsTabButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize SettingsTabButton::sizeHint() const
{
    // Both measures use the selected font even when the button is unselected, so the hint does not
    // change as the selection moves.
    const int title = QFontMetrics(tabTitleFont(true)).height();
    const int width = QFontMetrics(tabTitleFont(true)).horizontalAdvance(text()) + 12;
    // The width is the title advance plus 12, but never under 56.
    return {std::max(width, 56), tabVerticalPadding * 2 + symbolHeight + labelSpacing + title};
}

QSize SettingsTabButton::minimumSizeHint() const
{
    // The width may shrink to 40; paintEvent then elides the title.
    return {40, sizeHint().height()};
}

void SettingsTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = designContext::scheme(this);
    const QColor accent = designContext::accent(this);
    // The symbol at 15 points in an 18-point frame.
    const QRectF symbolFrame(0, tabVerticalPadding, width(), symbolHeight);
    const QRectF symbol(symbolFrame.center().x() - 8, symbolFrame.center().y() - 8, 16, 16);
    const QString name = preferenceTabs::systemImage(m_tab);
    peltoSymbols::paint(painter, m_selected ? peltoSymbols::filledVariant(name) : name, symbol,
                        m_selected ? accent : DesignColors::secondary(scheme));
    const QFont font = tabTitleFont(m_selected);
    painter.setFont(font);
    painter.setPen(m_selected ? DesignColors::primary(scheme) : DesignColors::secondary(scheme));
    // The title box is inset 2 pixels on each side, and the title is elided on the right to fit
    // it.
    const QRectF title(2, symbolFrame.bottom() + labelSpacing, width() - 4,
                       QFontMetricsF(font).height());
    painter.drawText(title, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(title.width())));
    if (showsFocusRing()) {
        painter.setPen(QPen(DesignColors::withOpacity(accent, 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by 1 so the 1.5-pixel stroke stays inside the widget.
        painter.drawPath(
            continuousCorners::roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), tabPillRadius));
    }
}

void SettingsTabButton::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Only Tab, Backtab and shortcut focus count. Mouse focus, window activation and the
    // OtherFocusReason used by setSelection show no ring.
    m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                      reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SettingsTabButton::focusOutEvent(QFocusEvent *event)
{
    // Cleared so that a later mouse focus cannot show a stale ring.
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

// ---- the pill

class SettingsTabBar::Pill : public QWidget {
public:
    explicit Pill(QWidget *parent) : QWidget(parent)
    {
        // Clicks pass through the pill to the buttons.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = designContext::scheme(this);
        const QColor accent = designContext::accent(this);
        const QRectF box = QRectF(rect());
        const QPainterPath shape = continuousCorners::roundedRect(box, tabPillRadius);
        // The accent tint at 16% goes under an ultra-thin material, then a 0.5-point inner stroke
        // of accent at 22% is drawn over both.
        painter.fillPath(shape, DesignColors::withOpacity(accent, 0.16));
        painter.fillPath(shape, DesignColors::material(DesignColors::Material::ultraThin, scheme));
        continuousCorners::strokeInside(painter, box, tabPillRadius, 0.5,
                                        DesignColors::withOpacity(accent, 0.22));
    }
};

// ---- SettingsTabBar

SettingsTabBar::SettingsTabBar(PreferenceTab selection, std::function<void(PreferenceTab)> onSelect,
                               QWidget *parent)
    : QWidget(parent), m_selection(selection), m_onSelect(std::move(onSelect)),
      m_card(new PeltoGlassSurface(16, false)), m_pill(new Pill(m_card)),
      m_travel(new AnimatedValue(1, this, [this] { placePill(); }))
{
    setObjectName(QStringLiteral("settingsTabBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 8);
    outer->addWidget(m_card);
    auto *row = new QHBoxLayout(m_card);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    // button() indexes m_buttons by rank, so this loop's order must match each tab's rank.
    for (const PreferenceTab tab : allCases<PreferenceTab>()) {
        auto *button = new SettingsTabButton(tab);
        button->setSelected(tab == m_selection);
        // A click only reports the tab; the selection changes only if the owner calls
        // setSelection.
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            if (m_onSelect)
                m_onSelect(tab);
        });
        // Because m_travel starts at 1, the selected button's first layout move or resize places
        // the pill directly on it.
        button->installEventFilter(this);
        row->addWidget(button, 1);
        m_buttons.push_back(button);
    }
    // Keeps the pill under the buttons in the card's stacking, so they paint over it.
    m_pill->lower();
}

SettingsTabButton *SettingsTabBar::button(PreferenceTab tab) const
{
    return m_buttons[std::size_t(preferenceTabs::rank(tab))];
}

void SettingsTabBar::setSelection(PreferenceTab tab)
{
    if (tab == m_selection)
        return;
    // Starts from the pill's present geometry, so a glide interrupted midway continues from where
    // the pill is.
    m_from = pillRect();
    // Read before the flags change, while the old button still identifies the focus.
    const bool hadFocus = button(m_selection)->hasFocus();
    button(m_selection)->setSelected(false);
    m_selection = tab;
    button(tab)->setSelected(true);
    // The focus goes with the selection, so no button keeps a ring the user has left.
    if (hadFocus)
        button(tab)->setFocus(Qt::OtherFocusReason);
    // With reduce motion on or no start rectangle, the pill jumps straight to the target.
    if (designContext::reduceMotion() || m_from.isEmpty()) {
        m_travel->jumpTo(1);
        placePill();
        return;
    }
    // Resetting to 0 first makes each glide run the full span from m_from.
    m_travel->jumpTo(0);
    m_travel->animateTo(1, PeltoAnimation::spring(0.32, 0.86));
}

QRectF SettingsTabBar::targetRect() const
{
    // The button's geometry is in the card's coordinates, which is also the pill's parent.
    return QRectF(button(m_selection)->geometry());
}

QRectF SettingsTabBar::pillRect() const
{
    return QRectF(m_pill->geometry());
}

bool SettingsTabBar::isPillMoving() const
{
    return m_travel->isRunning();
}

void SettingsTabBar::placePill()
{
    const QRectF target = targetRect();
    const qreal t = m_travel->value();
    // At t 1 the live target is used directly, so the pill follows later layout changes exactly.
    const QRectF now = t >= 1 || m_from.isEmpty() ? target : lerp(m_from, target, t);
    // toRect rounds the interpolated rectangle to whole pixels.
    m_pill->setGeometry(now.toRect());
}

bool SettingsTabBar::eventFilter(QObject *watched, QEvent *event)
{
    // A button that moves or resizes carries the pill with it.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        watched == button(m_selection) && !m_travel->isRunning())
        placePill();
    // Never consumes the event.
    return QWidget::eventFilter(watched, event);
}

} // namespace vintrel
