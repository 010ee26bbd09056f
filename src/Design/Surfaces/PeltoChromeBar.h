#pragma once

#include <QWidget>

namespace vintrel {

// The frosted background of the editor's horizontal bars, with a hairline along the bottom.
class PeltoChromeBar : public QWidget {
public:
    explicit PeltoChromeBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vintrel
