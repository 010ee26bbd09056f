/*
 * Builds the small controls that end settings rows: label formatters, a pop-up factory, a bounded
 * stepper, a middle-elided path label, a permission badge and button, and a hairline divider. The
 * stepper keeps its number in m_value, and every change, whether from an arrow or from the Up and
 * Down keys, goes through setValue. setValue redraws through refresh and emits valueChanged only
 * when the number really changes. The permission control empties and refills its layout on each
 * change of state, so its button is a new widget each time. The path label and divider look up
 * their colours from the widget's scheme each time they paint.
 */
#include "Preferences/SettingsControls.h"

#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoGrantedBadge.h"
#include "Design/SettingsKit/PeltoSettingsRow.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace settingsLabels {

QString delay(std::int64_t seconds)
{
    // Only exactly 1 takes the singular; 0 and every other value take the plural form.
    return seconds == 1 ? QCoreApplication::translate("Settings", "1 second")
                        : QCoreApplication::translate("Settings", "%1 seconds").arg(seconds);
}

QString hideAfter(double seconds)
{
    // Only an exact zero reads "Never"; 0.4 truncates to 0 and shows "0s".
    if (seconds == 0)
        return QCoreApplication::translate("Settings", "Never");
    // Truncation, not rounding: 6.9 shows "6s".
    return QStringLiteral("%1s").arg(qint64(std::trunc(seconds)));
}

QString stopAfter(std::int64_t pixels)
{
    return QStringLiteral("%1 px").arg(pixels);
}

QString quality(double quality)
{
    // 1.0 gives "100%", and 0.999 gives "99%".
    return QStringLiteral("%1%").arg(qint64(std::trunc(quality * 100)));
}

} // namespace settingsLabels

QComboBox *makePopUp(const std::vector<std::pair<QString, QVariant>> &choices,
                     const QVariant &current, int maxWidth)
{
    auto *popUp = new QComboBox;
    popUp->setMaximumWidth(maxWidth);
    // The box grows to fit its widest item text, but never past the maximum width set just before.
    popUp->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto &[text, value] : choices)
        popUp->addItem(text, value);
    // findData returns the first item whose value matches, so with duplicate values the earlier
    // one is selected.
    popUp->setCurrentIndex(popUp->findData(current));
    return popUp;
}

// ---- SettingsStepper

SettingsStepper::SettingsStepper(std::int64_t value, std::int64_t low, std::int64_t high,
                                 std::int64_t step, std::function<QString(std::int64_t)> label,
                                 QWidget *parent)
    : QWidget(parent), m_value(value), m_low(low), m_high(high), m_step(step),
      m_label(std::move(label)),
      m_text(new DesignText({}, designFont::system(13), DesignText::Tone::primary)),
      m_up(new QToolButton), m_down(new QToolButton)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Tab focus lets the stepper receive the Up and Down keys; clicking an arrow does not focus
    // it.
    setFocusPolicy(Qt::TabFocus);
    m_text->setObjectName(QStringLiteral("stepperValue"));
    m_text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_up->setObjectName(QStringLiteral("stepUp"));
    m_down->setObjectName(QStringLiteral("stepDown"));
    for (QToolButton *arrow : {m_up, m_down}) {
        arrow->setAutoRaise(true);
        // Holding an arrow repeats clicked, and each repeat goes through stepUp or stepDown.
        arrow->setAutoRepeat(true);
        arrow->setFixedSize(18, 11);
        // The arrows never take the focus away from the stepper, so key handling stays on it.
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAccessibleName(tr("Increase"));
    m_down->setAccessibleName(tr("Decrease"));
    connect(m_up, &QToolButton::clicked, this, &SettingsStepper::stepUp);
    connect(m_down, &QToolButton::clicked, this, &SettingsStepper::stepDown);

    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(m_text);
    auto *arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    line->addLayout(arrows);
    // Shows the first label and enables the arrows for the starting value without emitting
    // valueChanged.
    refresh();
}

QString SettingsStepper::text() const
{
    return m_text->text();
}

void SettingsStepper::stepUp()
{
    // A value already at or above the top is not pulled down by stepping up; only stepping down
    // can move it.
    if (m_value >= m_high)
        return;
    // The result is clamped into the range: with low 1, high 10 and step 3, 9 goes to 12 and
    // becomes 10; -5 goes to -2 and becomes 1.
    setValue(std::max(m_low, std::min(m_high, m_value + m_step)));
}

void SettingsStepper::stepDown()
{
    if (m_value <= m_low)
        return;
    // With low 1 and step 3, 2 goes to -1 and is clamped up to 1.
    setValue(std::min(m_high, std::max(m_low, m_value - m_step)));
}

void SettingsStepper::setValue(std::int64_t value)
{
    if (value == m_value)
        return;
    m_value = value;
    refresh();
    // Emitted after refresh, so a slot that reads text() already sees the new label.
    emit valueChanged(value);
}

void SettingsStepper::refresh()
{
    m_text->setText(m_label(m_value));
    // For a value outside the range both tests still hold: 15 with high 10 disables up and leaves
    // down enabled.
    m_up->setEnabled(m_value < m_high);
    m_down->setEnabled(m_value > m_low);
}

void SettingsStepper::keyPressEvent(QKeyEvent *event)
{
    // Other keys, Tab among them, go to the base class so they reach the parent.
    if (event->key() == Qt::Key_Up)
        stepUp();
    else if (event->key() == Qt::Key_Down)
        stepDown();
    else
        QWidget::keyPressEvent(event);
}

// ---- PathLabel

PathLabel::PathLabel(const QString &path, int maxWidth, QWidget *parent)
    : PathLabel(path, Look{}, parent)
{
    // The delegated constructor sets no maximum width; only this one caps the width that sizeHint
    // can ask for.
    setMaximumWidth(maxWidth);
}

PathLabel::PathLabel(const QString &path, const Look &look, QWidget *parent)
    : QWidget(parent), m_path(path), m_look(look)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The font must be set before sizeHint and shownText measure with font().
    setFont(designFont::system(look.pointSize));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Escaped so that a path containing "<" or "&" shows literally rather than as rich text.
    setToolTip(path.toHtmlEscaped());
}

void PathLabel::setPath(const QString &path)
{
    m_path = path;
    setToolTip(path.toHtmlEscaped());
    // sizeHint depends on the path's measured width, so the layout must ask again.
    updateGeometry();
    update();
}

QString PathLabel::shownText() const
{
    // Returns the whole path when it fits the present width, otherwise it drops characters from
    // the middle.
    return QFontMetrics(font()).elidedText(m_path, Qt::ElideMiddle, width());
}

QSize PathLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The hint asks for the measured path width plus one pixel, capped at maximumWidth, so a long
    // path is given only the cap and is elided.
    return {std::min(maximumWidth(), metrics.horizontalAdvance(m_path) + 1), metrics.height()};
}

QSize PathLabel::minimumSizeHint() const
{
    // Layouts may squeeze the label down to 40 pixels, and middle elision then keeps only a few
    // characters.
    return {40, QFontMetrics(font()).height()};
}

void PathLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme scheme = designContext::scheme(this);
    painter.setPen(m_look.primary ? DesignColors::primary(scheme, m_look.opacity)
                                  : DesignColors::secondary(scheme, m_look.opacity));
    // The horizontal alignment comes from the look; vertical centring is always added.
    painter.drawText(rect(), m_look.alignment | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// ---- PermissionTrailing

PermissionTrailing::PermissionTrailing(bool granted, std::function<void()> grant, QWidget *parent)
    : QWidget(parent), m_granted(granted), m_grant(std::move(grant))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    rebuild();
}

void PermissionTrailing::setGranted(bool granted)
{
    // Skipping an unchanged state avoids deleting and recreating the button.
    if (granted == m_granted)
        return;
    m_granted = granted;
    rebuild();
}

void PermissionTrailing::rebuild()
{
    QLayout *line = layout();
    // Empties the layout, deleting each widget (badge or old button) and its item. A pointer taken
    // from button() earlier is dangling after this runs.
    while (QLayoutItem *item = line->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The badge is added first so it sits before the button.
    if (m_granted)
        line->addWidget(new PeltoGrantedBadge);
    m_button = PeltoButton::make<PeltoCompactButtonStyle>(m_granted ? tr("Show guide…")
                                                                    : tr("Grant access…"));
    m_button->setObjectName(QStringLiteral("grant"));
    // The button runs the same callback in both states; an empty function is skipped.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_grant)
            m_grant();
    });
    line->addWidget(m_button);
}

PermissionTrailing *permissionTrailing(bool granted, std::function<void()> grant)
{
    // Returned without a parent; the layout it is added to takes it.
    return new PermissionTrailing(granted, std::move(grant));
}

// ---- SettingsDivider

SettingsDivider::SettingsDivider(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(1);
}

void SettingsDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The fill starts at the row's divider inset and runs to the right edge.
    painter.fillRect(
        QRect(PeltoSettingsRow::dividerInset, 0, width() - PeltoSettingsRow::dividerInset, 1),
        DesignColors::separator(designContext::scheme(this)));
}

} // namespace vintrel
