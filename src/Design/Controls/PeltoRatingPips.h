#pragma once

#include <QWidget>

namespace vintrel {

// A rating as a row of small capsules: `filled` in the accent colour, the rest faint.
class PeltoRatingPips : public QWidget {
public:
    static constexpr QSize pip{9, 5};
    static constexpr int spacing = 3;

    // `total` must be 0 or more.
    explicit PeltoRatingPips(int filled, int total = 5, QWidget *parent = nullptr);

    int filled() const { return m_filled; }
    int total() const { return m_total; }
    void setRating(int filled, int total = 5);
    // Whether pip `index` shows filled.
    bool isFilled(int index) const { return index < m_filled; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_filled;
    int m_total;
};

} // namespace vintrel
