#pragma once

#include <QTimer>
#include <QWidget>

namespace vintrel {

// A small indeterminate progress spinner: twelve spokes turning while the widget is shown.
class ActivityIndicator : public QWidget {
public:
    explicit ActivityIndicator(int side = 16, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side;
    int m_step = 0;
    QTimer m_timer;
};

} // namespace vintrel
