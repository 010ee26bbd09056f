/*
 * Reads the desktop's colour-scheme and enable-animations settings through a SettingReader, caches
 * them, and tells listeners when they change. The shared instance is built on first use inside a
 * SharedInstance slot. It always gets a portal reader, and it also watches the portal's
 * SettingChanged signal when a session bus seems to exist. refresh() reads both settings again,
 * while the signal handler updates only the key that changed. Every change goes through
 * announce(), which emits changed() and repaints all widgets.
 */
#include "Design/Tokens/DesktopAppearance.h"

#include "Design/Tokens/ApplicationPalette.h"
#include "Foundation/SharedInstance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QPalette>
#include <QWidget>

namespace vintrel {

namespace {

// D-Bus names of the desktop portal's Settings interface, plus the two setting namespaces and keys
// that are read.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// The portal answers "no preference" with 0, "prefer dark" with 1 and "prefer light" with 2.
constexpr uint preferDark = 1;
constexpr uint preferLight = 2;

// Removes as many QDBusVariant layers as it finds, since the value can arrive wrapped more than
// once.
QVariant unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Asking a bus that is not there may start a helper; only ask when one is known to run.
bool sessionBusLikely()
{
    // A bus address in the environment is taken as enough; otherwise the bus socket must exist
    // under XDG_RUNTIME_DIR.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

SharedInstance<DesktopAppearance> &desktopAppearanceSlot()
{
    // A function-local static, so it is built once, on first use; without a likely bus, no change
    // signal is watched.
    static SharedInstance<DesktopAppearance> instance([] {
        if (!sessionBusLikely())
            return std::make_shared<DesktopAppearance>(DesktopAppearance::portalReader());
        const QDBusConnection bus = QDBusConnection::sessionBus();
        // Passing a pointer to the local is enough, because the constructor copies the connection
        // before connecting.
        return std::make_shared<DesktopAppearance>(DesktopAppearance::portalReader(), &bus);
    });
    return instance;
}

std::optional<uint> toScheme(const std::optional<QVariant> &value)
{
    bool ok = false;
    // A missing or non-numeric value gives nullopt; the portal's 0, "no preference", stays as 0,
    // and colorScheme() treats it like nullopt.
    const uint scheme = value ? value->toUInt(&ok) : 0;
    return ok ? std::optional<uint>(scheme) : std::nullopt;
}

std::optional<bool> toBool(const std::optional<QVariant> &value)
{
    // A missing value, or one that cannot be read as a bool, leaves the setting unknown.
    if (!value || !value->canConvert<bool>())
        return std::nullopt;
    return value->toBool();
}

} // namespace

DesktopAppearance::DesktopAppearance(SettingReader reader, const QDBusConnection *watched,
                                     QObject *parent)
    : QObject(parent), m_reader(std::move(reader))
{
    // Reads the settings before anything can ask for them; the signal only refreshes one key at a
    // time afterwards.
    refresh();
    if (watched) {
        QDBusConnection(*watched).connect(
            portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
            SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    }
}

DesktopAppearance &DesktopAppearance::shared()
{
    return desktopAppearanceSlot().get();
}

void DesktopAppearance::setSharedForTesting(std::shared_ptr<DesktopAppearance> appearance)
{
    desktopAppearanceSlot().replace(std::move(appearance));
}

DesktopAppearance::SettingReader DesktopAppearance::portalReader()
{
    // Checks for the bus again at each read, so a bus that appears later is still used.
    return [](const QString &nameSpace, const QString &key) -> std::optional<QVariant> {
        if (!sessionBusLikely())
            return std::nullopt;
        return portalReader(QDBusConnection::sessionBus())(nameSpace, key);
    };
}

DesktopAppearance::SettingReader DesktopAppearance::portalReader(const QDBusConnection &bus)
{
    return [bus](const QString &nameSpace, const QString &key) -> std::optional<QVariant> {
        QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath,
                                                           portalInterface, QStringLiteral("Read"));
        call << nameSpace << key;
        // Blocks for at most 300 ms; an error reply, a timeout or a reply with no arguments all
        // give nullopt.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 300);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return unwrap(reply.arguments().constFirst());
    };
}

void DesktopAppearance::refresh()
{
    // With no reader, both settings are unknown.
    m_portalScheme =
        m_reader ? toScheme(m_reader(appearanceNamespace, colorSchemeKey)) : std::nullopt;
    m_enableAnimations =
        m_reader ? toBool(m_reader(interfaceNamespace, animationsKey)) : std::nullopt;
    announce();
}

ColorScheme DesktopAppearance::colorScheme() const
{
    // nullopt and 0 both fall through to the palette below.
    if (m_portalScheme == preferDark)
        return ColorScheme::dark;
    if (m_portalScheme == preferLight)
        return ColorScheme::light;
    // The desktop's own palette: the application's may be ours, made for the scheme.
    return schemeFromPalette(ApplicationPalette::desktopPalette());
}

bool DesktopAppearance::reduceMotion() const
{
    // An override wins in both directions; otherwise motion is reduced only when the desktop
    // explicitly turns animations off, and unknown means full motion.
    if (m_reduceMotionOverride)
        return *m_reduceMotionOverride;
    return m_enableAnimations.has_value() && !*m_enableAnimations;
}

void DesktopAppearance::setReduceMotionOverride(std::optional<bool> reduce)
{
    m_reduceMotionOverride = reduce;
    announce();
}

ColorScheme DesktopAppearance::schemeFromPalette(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    // For example, a window colour of lightness 0.2 gives dark; exactly 0.5 gives light.
    return window.lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

void DesktopAppearance::onPortalSettingChanged(const QString &nameSpace, const QString &key,
                                               const QDBusVariant &value)
{
    // Any other setting is ignored and nothing is announced.
    if (nameSpace == appearanceNamespace && key == colorSchemeKey)
        m_portalScheme = toScheme(unwrap(value.variant()));
    else if (nameSpace == interfaceNamespace && key == animationsKey)
        m_enableAnimations = toBool(unwrap(value.variant()));
    else
        return;
    announce();
}

void DesktopAppearance::announce()
{
    emit changed();
    // Widgets exist only under a QApplication; a GUI-only or core application just gets the
    // signal.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        for (QWidget *widget : QApplication::allWidgets())
            widget->update();
    }
}

} // namespace vintrel
