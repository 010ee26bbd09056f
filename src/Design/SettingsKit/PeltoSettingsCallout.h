#pragma once

#include "Design/Surfaces/PeltoGlassSurface.h"

#include <functional>

namespace vintrel {

class DesignText;

// A tinted glass card with a symbol, a bold title and a detail, for warnings and hints. The
// tint colours the symbol only (orange unless given); the card takes the accent tint.
class PeltoSettingsCallout : public PeltoGlassSurface {
public:
    using Tint = std::function<QColor(const QWidget *)>;

    PeltoSettingsCallout(const QString &title, const QString &detail,
                         const QString &systemImage = QStringLiteral("info.circle.fill"),
                         Tint tint = {}, QWidget *parent = nullptr);

    QString systemImage() const { return m_systemImage; }
    QColor symbolColor() const;
    // Replaces the detail, for a card whose words follow a setting.
    void setDetail(const QString &detail);

private:
    QString m_systemImage;
    DesignText *m_detail = nullptr;
    Tint m_tint;
};

} // namespace vintrel
