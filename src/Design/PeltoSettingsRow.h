#pragma once

#include <QWidget>

#include <optional>

namespace vintrel {

// One line of a settings section: a title, an optional subtitle, a trailing control, and a
// divider under it that starts below the text.
class PeltoSettingsRow : public QWidget {
public:
    static constexpr QMargins padding{14, 10, 14, 10};
    static constexpr int dividerInset = 14;

    PeltoSettingsRow(const QString &title, std::optional<QString> subtitle, bool showDivider,
                     QWidget *trailing, QWidget *parent = nullptr);

    QWidget *trailing() const { return m_trailing; }
    bool showsDivider() const { return m_showDivider; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_trailing;
    bool m_showDivider;
};

} // namespace vintrel
