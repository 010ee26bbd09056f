#pragma once

#include <QWidget>

#include <optional>

namespace vintrel {

class DesignText;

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
    void setShowDivider(bool show);
    QString title() const;
    void setTitle(const QString &title);
    // Empty for a row made without one.
    QString subtitle() const;
    // Replaces the subtitle of a row made with one.
    void setSubtitle(const QString &subtitle);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_trailing;
    DesignText *m_title;
    DesignText *m_subtitle = nullptr;
    bool m_showDivider;
};

} // namespace vintrel
