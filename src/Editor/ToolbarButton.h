#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace vintrel {

class AnimatedValue;

// A command of the window toolbar: one symbol on a capsule that lights up under the pointer,
// dimmed while disabled. Its text names the command for accessibility; the symbol and an
// optional colour can change (the Save button's check mark).
class ToolbarButton : public QAbstractButton {
    Q_OBJECT
public:
    ToolbarButton(const QString &title, const QString &symbol, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    // None: the primary colour.
    void setTint(std::optional<QColor> tint);
    std::optional<QColor> tint() const { return m_tint; }

    QSize sizeHint() const override { return {32, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    std::optional<QColor> m_tint;
    AnimatedValue *m_hover;
};

} // namespace vintrel
