#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace vintrel {

// The scrolling page of one settings pane: a column of sections, blocks and callouts that
// scrolls vertically and never sideways.
class PeltoSettingsPage : public QScrollArea {
public:
    static constexpr int spacing = 18;
    static constexpr QMargins padding{22, 6, 22, 28};

    explicit PeltoSettingsPage(QWidget *parent = nullptr);

    void addWidget(QWidget *widget);
    QWidget *content() const { return m_content; }

private:
    QWidget *m_content;
    QVBoxLayout *m_column;
};

} // namespace vintrel
