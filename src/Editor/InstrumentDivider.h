#pragma once

#include <QWidget>

namespace vintrel {

// The thin vertical divider of the editor's bars: a hairline 0.5 wide and 18 high in the
// primary colour at low opacity, with 6 points of room on either side.
class InstrumentDivider : public QWidget {
public:
    explicit InstrumentDivider(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {13, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vintrel
