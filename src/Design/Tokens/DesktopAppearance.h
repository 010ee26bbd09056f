#pragma once

#include "Design/Tokens/ColorScheme.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QDBusConnection;
class QDBusVariant;
class QPalette;

namespace vintrel {

// What the desktop says about the look: light or dark, and whether to reduce motion. The scheme
// comes from the desktop portal's colour-scheme setting when it states a preference, else from
// the lightness of the application palette. Reduce motion follows the desktop's
// enable-animations setting where it can be read, and a preference can override it.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    // Reads one desktop setting by namespace and key; nothing when unknown or unreadable.
    using SettingReader =
        std::function<std::optional<QVariant>(const QString &nameSpace, const QString &key)>;

    // With `watched`, the portal's change signal on that bus is followed as well.
    explicit DesktopAppearance(SettingReader reader, const QDBusConnection *watched = nullptr,
                               QObject *parent = nullptr);

    // Reads the portal on the session bus and follows its changes.
    static DesktopAppearance &shared();
    static void setSharedForTesting(std::shared_ptr<DesktopAppearance> appearance);
    // Reads the settings through org.freedesktop.portal.Settings on the session bus.
    static SettingReader portalReader();
    // The same on `bus`.
    static SettingReader portalReader(const QDBusConnection &bus);

    ColorScheme colorScheme() const;
    bool reduceMotion() const;
    // The preference's word on reduce motion; nothing follows the desktop.
    void setReduceMotionOverride(std::optional<bool> reduce);
    // Reads the desktop's settings again.
    void refresh();

    static ColorScheme schemeFromPalette(const QPalette &palette);

signals:
    void changed();

private slots:
    void onPortalSettingChanged(const QString &nameSpace, const QString &key,
                                const QDBusVariant &value);

private:
    void announce();

    SettingReader m_reader;
    std::optional<uint> m_portalScheme;
    std::optional<bool> m_enableAnimations;
    std::optional<bool> m_reduceMotionOverride;
};

} // namespace vintrel
