#pragma once

#include <QWidget>

namespace vintrel {

// A round glass disc, 42 x 42, holding one symbol.
class PeltoIconWell : public QWidget {
public:
    explicit PeltoIconWell(const QString &systemImage, QWidget *parent = nullptr);

    QString systemImage() const { return m_systemImage; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemImage;
};

} // namespace vintrel
