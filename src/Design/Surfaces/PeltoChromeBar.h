#pragma once

#include "Design/Tokens/ColorScheme.h"

#include <QWidget>

namespace vintrel {

// The frosted background of the editor's horizontal bars, with a hairline along the bottom.
class PeltoChromeBar : public QWidget {
public:
    explicit PeltoChromeBar(QWidget *parent = nullptr);

    // The opaque colour a bar shows over the window's background: what the controls on it are
    // drawn on.
    static QColor fill(ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vintrel
