#pragma once

#include "App/KeyCombo.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

class KeyboardGrab;

// The outcome of one key press while a recorder listens.
struct KeyCaptureResult {
    enum class Kind { combo, clear, cancel };
    Kind kind = Kind::cancel;
    KeyCombo combo{}; // for `combo`

    friend bool operator==(const KeyCaptureResult &, const KeyCaptureResult &) = default;

    // Esc cancels and Backspace clears, whatever modifiers are held; any other key makes a
    // combination with the held Ctrl, Alt, Shift or Super, and without one cancels. A key with
    // no stored code (a media key) cancels too. `xKeyCode` is the X key code of the press,
    // `qtModifiers` its Qt::KeyboardModifiers.
    static KeyCaptureResult forKeyPress(std::uint8_t xKeyCode, int qtModifiers);
};

// The control that replaces one global shortcut: it shows the combination, and after a click
// turns the next key press into a new combination, into no shortcut (Backspace) or into
// nothing (Esc, or a key without a modifier). While it listens it holds the keyboard, so the
// press reaches it whichever window has the focus, and the press goes nowhere else.
// GUI thread only.
class ShortcutRecorder : public QWidget {
    Q_OBJECT

public:
    // Receives a recorded combination, or nothing when the user cleared the shortcut.
    using OnChange = std::function<void(std::optional<KeyCombo>)>;

    explicit ShortcutRecorder(KeyCombo combo = {}, QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    KeyCombo combo() const { return m_combo; }
    void setCombo(KeyCombo combo);
    // The window system refused the combination, or another action uses it too; shows it in
    // red with a warning mark whose tooltip is `tooltip` (conflictTooltip when empty).
    bool isConflicted() const { return m_conflicted; }
    void setConflicted(bool conflicted, const QString &tooltip = {});
    // The warning mark's tooltip while conflicted.
    QString conflictText() const;
    void setOnChange(OnChange onChange) { m_onChange = std::move(onChange); }

    bool isRecording() const { return m_recording; }
    // What a click on the control does: starts listening, or stops without a result.
    void toggleRecording();
    // The text the control shows: "Press keys…" while listening, else the combination.
    QString text() const;

    static constexpr const char *conflictTooltip =
        "Another app already owns this shortcut, so Vintrel never receives it.";

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startRecording();
    void stopRecording();
    void finish(const KeyCaptureResult &result);
    QRectF capsuleRect() const;
    QRectF warningRect() const;

    KeyCombo m_combo;
    bool m_conflicted = false;
    QString m_conflictText;
    bool m_recording = false;
    bool m_hovered = false;
    OnChange m_onChange;
    std::unique_ptr<KeyboardGrab> m_grab;
};

} // namespace vintrel
