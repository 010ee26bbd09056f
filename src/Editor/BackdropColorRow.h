#pragma once

#include "Foundation/Binding.h"

#include <QColor>
#include <QWidget>

class QLineEdit;

namespace vintrel {

class ColorWell;

// A colour of the backdrop as a colour well and a "#HEX" field, 10 points apart. Every edit of
// the field's text goes to the hex binding as typed, whose owner stores it only once it names a
// whole colour. Return writes the stored hex back once more and shows it in its normal form, as
// does leaving the field; until then refresh() leaves the text as typed. GUI thread only.
class BackdropColorRow : public QWidget {
    Q_OBJECT
public:
    BackdropColorRow(Binding<QColor> color, Binding<QString> hex, QWidget *parent = nullptr);

    void refresh();

    ColorWell *well() const { return m_well; }
    QLineEdit *field() const { return m_field; }

private:
    void submit();

    Binding<QString> m_hex;
    // Text typed since the field last showed the stored hex; kept until Return or leaving.
    bool m_typing = false;
    ColorWell *m_well;
    QLineEdit *m_field;
};

} // namespace vintrel
