/*
 * Draws one shortcut as a rounded capsule and records a replacement. A click on the capsule starts
 * listening: this installs an application-wide event filter and, when the top-level window has a
 * native handle, a KeyboardGrab. The filter swallows overrides, releases and bare modifiers, and
 * turns the first other press into a KeyCaptureResult. finish() then stops listening and reports a
 * combination or a clear through OnChange; a cancel reports nothing.
 */
#include "Preferences/ShortcutRecorder.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Platform/KeyboardGrab.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace vintrel {

namespace {

constexpr qreal minLabelWidth = 92;
constexpr qreal labelHeight = 26;
constexpr qreal horizontalPadding = 10;
constexpr qreal spacing = 6;
constexpr qreal warningSide = 16;
constexpr qreal recorderCornerRadius = 8;
constexpr std::uint32_t escapeCode = 53;
constexpr std::uint32_t backspaceCode = 51;

QFont labelFont()
{
    return designFont::system(12, QFont::DemiBold);
}

} // namespace

// Escape and Backspace are matched on the stored code before any combination is tried, so held
// modifiers do not matter: Ctrl+Backspace still clears.
KeyCaptureResult KeyCaptureResult::forKeyPress(std::uint8_t xKeyCode, int qtModifiers)
{
    const auto code = KeyCombo::storedKeyCode(xKeyCode);
    if (code == escapeCode)
        return {Kind::cancel, {}};
    if (code == backspaceCode)
        return {Kind::clear, {}};
    if (const auto combo = KeyCombo::fromKeyPress(xKeyCode, qtModifiers))
        return {Kind::combo, *combo};
    // fromKeyPress gave no combination, as for a key pressed without a modifier, so the press
    // counts as a cancel.
    return {Kind::cancel, {}};
}

ShortcutRecorder::ShortcutRecorder(KeyCombo combo, QWidget *parent)
    : QWidget(parent), m_combo(combo)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Removes the application-wide filter and releases the grab if the widget is destroyed while
    // listening.
    stopRecording();
}

void ShortcutRecorder::setCombo(KeyCombo combo)
{
    m_combo = combo;
    // sizeHint() depends on the width of the combination's text, so the layout must ask again.
    updateGeometry();
    update();
}

void ShortcutRecorder::setConflicted(bool conflicted, const QString &tooltip)
{
    // The tooltip is stored even when the state is unchanged, so a row that stays conflicted can
    // switch between the default text and the shared-combination text. Only a change of state
    // alters the size hint, by the width of the mark.
    m_conflictText = tooltip;
    if (m_conflicted == conflicted)
        return;
    m_conflicted = conflicted;
    updateGeometry();
    update();
}

QString ShortcutRecorder::conflictText() const
{
    return m_conflictText.isEmpty() ? QString::fromUtf8(conflictTooltip) : m_conflictText;
}

QString ShortcutRecorder::text() const
{
    return m_recording ? QStringLiteral("Press keys\u2026") : m_combo.display();
}

QRectF ShortcutRecorder::capsuleRect() const
{
    const QFontMetricsF metrics(labelFont());
    // The width follows the text shown now, so it can be narrower than the widget. For text 60
    // wide: max(92, 60) + 2 × 10 = 112.
    const qreal width = std::max(minLabelWidth, std::ceil(metrics.horizontalAdvance(text()))) +
                        2 * horizontalPadding;
    return QRectF(0, 0, width, labelHeight);
}

QRectF ShortcutRecorder::warningRect() const
{
    const QRectF capsule = capsuleRect();
    // The mark sits 6 to the right of the capsule and is centred on its height, (26 − 16) / 2 = 5
    // from the top.
    return QRectF(capsule.right() + spacing, (labelHeight - warningSide) / 2, warningSide,
                  warningSide);
}

QSize ShortcutRecorder::sizeHint() const
{
    // Room for either text, so the control does not jump while recording.
    const QFontMetricsF metrics(labelFont());
    const qreal textWidth =
        std::max({minLabelWidth, metrics.horizontalAdvance(m_combo.display()),
                  metrics.horizontalAdvance(QStringLiteral("Press keys\u2026"))});
    qreal width = std::ceil(textWidth) + 2 * horizontalPadding;
    // A conflicted control grows by 6 + 16 = 22 for the warning mark.
    if (m_conflicted)
        width += spacing + warningSide;
    return QSize(int(width), int(labelHeight + 2)); // the shadow's point below
}

void ShortcutRecorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = designContext::scheme(this);
    const QColor accent = designContext::accent(this);
    const QColor red = DesignColors::red(scheme);

    QColor textColor, fill, stroke;
    // Listening takes precedence over a conflict, and a conflict over the plain look. Only the
    // plain look reacts to hover.
    if (m_recording) {
        textColor = DesignColors::textTint(accent, scheme);
        fill = DesignColors::withOpacity(accent, 0.16);
        stroke = DesignColors::withOpacity(accent, 0.45);
    } else if (m_conflicted) {
        textColor = red;
        fill = DesignColors::withOpacity(red, 0.1);
        stroke = DesignColors::withOpacity(red, 0.35);
    } else {
        textColor = DesignColors::primary(scheme, 0.86);
        fill = DesignColors::primary(scheme, m_hovered ? 0.06 : 0.03);
        stroke = DesignColors::white(m_hovered ? 0.55 : 0.32);
    }

    const QRectF capsule = capsuleRect();
    QPainterPath shape;
    shape.addRoundedRect(capsule, recorderCornerRadius, recorderCornerRadius);
    // The soft shadow one point down follows hover alone.
    const qreal shadowOpacity = m_hovered ? 0.08 : 0.04;
    painter.fillPath(shape.translated(0, 1), DesignColors::black(shadowOpacity));
    // The state's tint goes down first, then the translucent material over it, then the hairline
    // outline and the text.
    painter.fillPath(shape, fill);
    painter.fillPath(shape, DesignColors::material(DesignColors::Material::ultraThin, scheme));
    painter.setPen(QPen(stroke, 0.7));
    painter.drawPath(QPainterPath(shape).translated(0, 0));
    painter.setFont(labelFont());
    painter.setPen(textColor);
    painter.drawText(capsule, Qt::AlignCenter, text());

    if (m_conflicted)
        peltoSymbols::paint(painter, QStringLiteral("exclamationmark.triangle.fill"), warningRect(),
                            DesignColors::orange(scheme));
}

void ShortcutRecorder::mousePressEvent(QMouseEvent *event)
{
    // Only a press inside the capsule toggles listening. A press on the warning mark or the spare
    // width is still accepted, so it does not reach the parent.
    if (event->button() == Qt::LeftButton && capsuleRect().contains(event->position()))
        toggleRecording();
    event->accept();
}

void ShortcutRecorder::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void ShortcutRecorder::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

bool ShortcutRecorder::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // This branch returns true for every tooltip event, which keeps QWidget's default tooltip
        // away. Only the warning mark of a conflicted control shows a tip, HTML-escaped so it
        // displays literally.
        if (m_conflicted && warningRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), conflictText().toHtmlEscaped(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ShortcutRecorder::toggleRecording()
{
    if (m_recording)
        stopRecording();
    else
        startRecording();
}

void ShortcutRecorder::startRecording()
{
    m_recording = true;
    // A filter on qApp sees key events addressed to any object in the application, not only to
    // this widget.
    qApp->installEventFilter(this);
    // Every key goes to our window while we listen, whichever application has the focus.
    if (QWidget *top = window(); top && top->windowHandle()) {
        m_grab = std::make_unique<KeyboardGrab>();
        m_grab->moveTo(top->windowHandle());
    }
    update();
}

void ShortcutRecorder::stopRecording()
{
    // The early return makes the call idempotent, since the destructor, toggleRecording() and
    // finish() all reach it.
    if (!m_recording)
        return;
    m_recording = false;
    // qApp can be null here, for a recorder destroyed after the application object.
    if (qApp)
        qApp->removeEventFilter(this);
    m_grab.reset();
    update();
}

void ShortcutRecorder::finish(const KeyCaptureResult &result)
{
    // Listening stops before the callback runs, because the callback's handlers may call setCombo
    // and setConflicted on this control. A cancel ends with no callback at all.
    stopRecording();
    if (!m_onChange)
        return;
    if (result.kind == KeyCaptureResult::Kind::combo)
        m_onChange(result.combo);
    else if (result.kind == KeyCaptureResult::Kind::clear)
        m_onChange(std::nullopt);
}

bool ShortcutRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_recording)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        event->accept(); // no shortcut of any window fires on the recorded press
        return true;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A pressed modifier alone is not the combination yet.
        switch (key->key()) {
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Shift:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            // The press is swallowed and listening goes on, so pressing Ctrl and then 4 records
            // the combination on the second press.
            return true;
        default:
            break;
        }
        // The native scan code is taken as the X key code and cut to 8 bits; the held modifiers go
        // along as Qt flags.
        finish(KeyCaptureResult::forKeyPress(std::uint8_t(key->nativeScanCode()),
                                             int(key->modifiers())));
        return true; // consumed: no text field sees it
    }
    case QEvent::KeyRelease:
        // Releases are swallowed too, including the one after the recorded press, so nothing else
        // acts on them.
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace vintrel
