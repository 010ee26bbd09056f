#pragma once

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace vintrel {

class DesignText;
class PeltoGlassSurface;

// A group of rows on one glass card, with an optional upper-case title above the card and an
// optional footer below it.
class PeltoSettingsSection : public QWidget {
public:
    static constexpr qreal cornerRadius = 16;

    explicit PeltoSettingsSection(std::optional<QString> title = std::nullopt,
                                  std::optional<QString> footer = std::nullopt, bool tinted = false,
                                  QWidget *parent = nullptr);

    // Adds a row, toggle row or note to the card.
    void addRow(QWidget *row);
    PeltoGlassSurface *card() const { return m_card; }

    // The text under the card; none hides it.
    std::optional<QString> footer() const;
    void setFooter(const std::optional<QString> &footer);

private:
    PeltoGlassSurface *m_card;
    QVBoxLayout *m_rows;
    DesignText *m_footer;
};

} // namespace vintrel
