#pragma once

#include <QWidget>

namespace vintrel {

// A green capsule reading "Granted", the same in both schemes.
class PeltoGrantedBadge : public QWidget {
public:
    explicit PeltoGrantedBadge(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace vintrel
