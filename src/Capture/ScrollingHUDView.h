#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace vintrel {

class DesignText;

// The contents of the scrolling capture panel: the sentence asking the user to scroll, a
// Done button (also pressed by Return while the panel has the focus) and the hint that Escape
// cancels, centred in a fixed 280 × 88 point area. Window managers that draw a close button
// on every titled window get Done from it; the panel stays until its owner hides it.
class ScrollingHUDView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 280;
    static constexpr int panelHeight = 88;

    explicit ScrollingHUDView(std::function<void()> onDone, QWidget *parent = nullptr);

    QString sentence() const;
    QPushButton *doneButton() const { return m_done; }
    // The hint shows only while Escape really cancels.
    void setEscapeHintShown(bool shown);
    bool escapeHintShown() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> m_onDone;
    DesignText *m_sentence = nullptr;
    QPushButton *m_done = nullptr;
    DesignText *m_escapeHint = nullptr;
};

} // namespace vintrel
