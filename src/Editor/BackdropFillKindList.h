#pragma once

#include "Rendering/BackdropPresets.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace vintrel {

// The list of fill kinds, one row per kind in the order of FrameFillKind, on a faint rounded
// plate, with a divider under every row but the last. The selected kind's row is tinted and
// carries a check mark; pressing any row, the selected one too, reports its kind. GUI thread
// only.
class BackdropFillKindList : public QWidget {
    Q_OBJECT
public:
    BackdropFillKindList(std::function<FrameFillKind()> selected,
                         std::function<void(FrameFillKind)> choose, QWidget *parent = nullptr);

    void refresh();
    // The row of a kind; its object name and text are the kind's label.
    QAbstractButton *row(FrameFillKind kind) const;
    int dividerCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<FrameFillKind()> m_selected;
    std::vector<QAbstractButton *> m_rows;
};

} // namespace vintrel
