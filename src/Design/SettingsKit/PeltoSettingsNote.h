#pragma once

#include <QWidget>

#include <functional>

namespace vintrel {

class DesignText;

// A small explanatory text inside a section, padded like a row, in a tint colour (the
// secondary text colour unless given).
class PeltoSettingsNote : public QWidget {
public:
    using Tint = std::function<QColor(const QWidget *)>;

    explicit PeltoSettingsNote(const QString &text, Tint tint = {}, QWidget *parent = nullptr);
    DesignText *label() const { return m_text; }

private:
    DesignText *m_text;
};

} // namespace vintrel
