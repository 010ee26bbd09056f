#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>

namespace vintrel {

class AnimatedValue;

// A segmented picker of icons. The caller owns the selection: it sets it with setSelection()
// (not animated) and hears of the user's picks through picked(), which the control has already
// shown, animated with the selection motion.
class PeltoIconSegment : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QVariant value;
        QString symbol;
    };

    static constexpr int itemWidth = 28;
    static constexpr int itemHeight = 22;
    static constexpr int spacing = 2;
    static constexpr int padding = 2;

    // `label` names the control and is every item's tooltip. Items must differ in value.
    PeltoIconSegment(const QString &label, QList<Item> items, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QVariant selection() const { return m_selection; }
    // Selects the item equal to `value`; a value equal to no item selects none.
    void setSelection(const QVariant &value);
    // The item under `pos`, or -1.
    int itemAt(const QPoint &pos) const;
    QRect itemRect(int index) const;
    // How strongly item `index` shows as selected now, 0 to 1 (it moves during a change).
    qreal emphasis(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user picked `value`, also when it was already selected.
    void picked(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int indexOf(const QVariant &value) const;
    void pick(int index);

    QString m_label;
    QList<Item> m_items;
    QVariant m_selection;
    QList<AnimatedValue *> m_emphasis;
    int m_pressed = -1;
};

} // namespace vintrel
