#pragma once

#include <QAbstractButton>

#include <functional>

class QMenu;

namespace vintrel {

// A pull-down menu of the editor's chrome: a face widget (a chrome menu label, a readout)
// that opens its menu below it when clicked. `fill` fills the menu afresh each time it opens,
// so its checked row follows the current value. Never takes the keyboard focus.
class EditorMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    EditorMenuButton(QWidget *face, std::function<void(QMenu &)> fill, QWidget *parent = nullptr);

    QWidget *face() const { return m_face; }
    // The menu as it would open now; for tests.
    QMenu *menu() const { return m_menu; }
    void refill();

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_face;
    QMenu *m_menu;
    std::function<void(QMenu &)> m_fill;
};

} // namespace vintrel
