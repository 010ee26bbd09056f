#pragma once

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <optional>

namespace vintrel {

// One command row of the tray panel: a symbol well, a title, an optional key-combination text
// and an optional trailing symbol; the whole row turns the accent colour under the pointer and
// runs its action when clicked while enabled. GUI thread only.
class MenuBarRow : public QAbstractButton {
    Q_OBJECT

public:
    struct Content {
        QString title;
        std::optional<QString> symbol{};   // a symbol name; the well keeps its size without one
        std::optional<QString> shortcut{}; // "Ctrl+,"
        std::optional<QString> trailing{}; // a symbol name drawn at the right end
        bool inset = false;                // 10 more points at the leading edge
        bool isEnabled = true;
    };

    explicit MenuBarRow(Content content, std::function<void()> action = {},
                        QWidget *parent = nullptr);

    const Content &content() const { return m_content; }
    void setContent(Content content);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    bool isHovered() const { return m_hovered; }
    // Drops the highlight: the pointer is known to be elsewhere, whatever events were missed.
    void clearHover() { setHovered(false); }
    // Lights the row or not, for a pointer known to be over it or elsewhere.
    void setHovered(bool hovered);

    // Where the title starts, from the row's leading edge.
    int titleOffset() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Content m_content;
    std::function<void()> m_action;
    bool m_hovered = false;
};

} // namespace vintrel
