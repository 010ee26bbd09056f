#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace vintrel {

// A failure the user should read, for a request that ended without a window of its own to
// say so: a small frameless window that the window manager leaves alone, so that no window it
// stacks, a popover or panel of ours included, ever comes over it; it shows on every desktop,
// never in the taskbar, and never takes the keyboard from the window the user types in. It
// shows a red cross and the whole text, wrapped at its width, on the popover's material. A
// click on it runs onDismiss. Without a compositor it is opaque, cut to its rounded outline.
// The text is shown as plain text. GUI thread only.
class FailureNoticePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 320;
    static constexpr double cornerRadius = 14;

    explicit FailureNoticePanel(const QString &text);
    ~FailureNoticePanel() override;

    const QString &text() const { return m_text; }
    // The text's lines as drawn.
    QStringList lines() const;

    std::function<void()> onDismiss;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const QString m_text;
};

} // namespace vintrel
