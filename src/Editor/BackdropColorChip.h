#pragma once

#include "Foundation/Binding.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace vintrel {

class ColorWell;

// A colour of the backdrop as a colour well and its hex text, which cannot be edited: the text
// sits on a faint rounded plate filling the rest of the row. GUI thread only.
class BackdropColorChip : public QWidget {
    Q_OBJECT
public:
    BackdropColorChip(Binding<QColor> color, std::function<QString()> hex,
                      QWidget *parent = nullptr);

    void refresh();
    QString hexText() const { return m_shown; }
    ColorWell *well() const { return m_well; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF plateRect() const;

    std::function<QString()> m_hex;
    ColorWell *m_well;
    QString m_shown;
};

} // namespace vintrel
