#pragma once

#include "App/CommandFeedback.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace vintrel {

// Failures the user should read, for requests that ended without a window of their own to
// say so: a small frameless window that the window manager leaves alone, so that no window it
// stacks, a popover or panel of ours included, ever comes over it; it shows on every desktop,
// never in the taskbar, and never takes the keyboard from the window the user types in. It
// shows each failure under the one before, a red cross before each, its whole text wrapped at
// its width, on the popover's material. An outcome that is no failure (an area without text)
// shows the same way, with the quiet check mark the editor's toast gives such a message. A click on
// it runs onDismiss. Without a compositor it is opaque, cut to its rounded outline. Texts are shown
// as plain text. GUI thread only.
class FailureNoticePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 320;
    static constexpr double cornerRadius = 14;
    // The most failures one notice holds; a newer one takes the place of the oldest.
    static constexpr int maxFailures = 6;

    explicit FailureNoticePanel(const QString &text,
                                commandFeedback::Tone tone = commandFeedback::Tone::failure);
    ~FailureNoticePanel() override;

    // Adds `text` under the failures shown, unless it is one of them already; the panel grows
    // to hold it, from its top edge.
    void add(const QString &text, commandFeedback::Tone tone = commandFeedback::Tone::failure);

    // The texts shown, oldest first, and how each reads.
    const QStringList &failures() const { return m_failures; }
    const QList<commandFeedback::Tone> &tones() const { return m_tones; }
    // The failures, one line each.
    QString text() const { return m_failures.join(QLatin1Char('\n')); }
    // The lines as drawn, of every failure in order.
    QStringList lines() const;

    std::function<void()> onDismiss;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The lines of each failure as drawn.
    QList<QStringList> wrapped() const;
    void fitHeight();

    QStringList m_failures;
    QList<commandFeedback::Tone> m_tones; // one for each of m_failures
};

} // namespace vintrel
