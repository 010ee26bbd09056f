#pragma once

#include "Editor/EditorMenuButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

namespace vintrel {

class EditorView;

// The three readouts at the trailing end of the editor's toolbar. Each shows a value over a
// small caption and re-reads it from the editor on refresh(). None takes the keyboard focus.

// The colour under the pointer, else the ink, as a swatch and its text; just after a copy,
// the copied colour marked "Copied". A click copies the colour shown.
class ColorReadout : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorReadout(EditorView &view, QWidget *parent = nullptr);
    void refresh();
    QColor swatch() const { return m_swatch; }
    QString caption() const { return m_caption; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EditorView &m_view;
    QColor m_swatch;
    QString m_caption;
    bool m_copied = false;
};

// The capture's size in points or pixels, "—" without a capture.
class SizeReadout : public QWidget {
    Q_OBJECT
public:
    explicit SizeReadout(EditorView &view, QWidget *parent = nullptr);
    void refresh();
    QString value() const { return m_value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EditorView &m_view;
    QString m_value;
};

// The zoom, "Fit" or a percentage, with a menu of Fit, 100%, 200% and 400%.
class ZoomReadout : public EditorMenuButton {
    Q_OBJECT
public:
    explicit ZoomReadout(EditorView &view, QWidget *parent = nullptr);
    void refresh();
    QString value() const;

private:
    EditorView &m_view;
};

} // namespace vintrel
