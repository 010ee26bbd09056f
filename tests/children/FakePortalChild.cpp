// The desktop portal's Settings interface on the session bus, as a desktop offers it: Read,
// ReadOne and ReadAll answer the colour scheme it was started with ("dark" or "light" as the
// one argument), and each line "dark" or "light" on its standard input changes the scheme and
// announces it with SettingChanged. It prints "ready" once it owns the portal's name, and
// "changed" after each announcement.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

// The bus name this process claims, the object path it serves, and the interface and setting it
// answers for.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

using Namespace = QMap<QString, QVariant>;
using AllSettings = QMap<QString, Namespace>;

// The portal's word for a scheme: 1 prefers dark, 2 prefers light.
uint schemeValue(const std::string &word)
{
    // Any other word, a mistyped or capitalised one included, gives 2, so "Dark" selects light.
    return word == "dark" ? 1u : 2u;
}

class PortalSettings final : public QDBusVirtualObject {
public:
    explicit PortalSettings(uint scheme) : m_scheme(scheme) {}

    // Stores the new value before signalling, so a Read that follows the signal already sees it;
    // the signal goes out on the session bus with no destination.
    void setScheme(uint scheme)
    {
        m_scheme = scheme;
        QDBusMessage changed =
            QDBusMessage::createSignal(portalPath, settingsInterface, "SettingChanged");
        changed << appearance << colorSchemeKey << QVariant::fromValue(QDBusVariant(m_scheme));
        QDBusConnection::sessionBus().send(changed);
    }

    // Advertises the three methods and the signal for the object path, whatever path is asked
    // about.
    QString introspect(const QString &) const override
    {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.portal.Settings\">"
            "<method name=\"Read\"><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
            "<method name=\"ReadOne\"><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
            "<method name=\"ReadAll\"><arg type=\"as\" direction=\"in\"/>"
            "<arg type=\"a{sa{sv}}\" direction=\"out\"/></method>"
            "<signal name=\"SettingChanged\"><arg type=\"s\"/><arg type=\"s\"/>"
            "<arg type=\"v\"/></signal></interface>");
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Returning false reports the message as not handled by this object.
        if (message.interface() != settingsInterface)
            return false;
        const QList<QVariant> in = message.arguments();
        if (message.member() == QLatin1String("ReadAll")) {
            // Ignores the namespaces asked for and always answers with one namespace holding one
            // key; the metatypes registered in main let this map be sent as a{sa{sv}}.
            AllSettings all;
            all[appearance][colorSchemeKey] = QVariant::fromValue(m_scheme);
            connection.send(message.createReply(QVariant::fromValue(all)));
            return true;
        }
        if (message.member() != QLatin1String("Read") &&
            message.member() != QLatin1String("ReadOne"))
            return false;
        // A wrong argument count or any other namespace or key gets a NotFound error reply instead
        // of no reply, so the caller does not wait out a timeout.
        if (in.size() != 2 || in[0].toString() != appearance ||
            in[1].toString() != colorSchemeKey) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                         QStringLiteral("Requested setting not found")));
            return true;
        }
        // Read wraps the value in a second variant, as portals have always done; ReadOne does
        // not.
        const QVariant value = QVariant::fromValue(QDBusVariant(m_scheme));
        // For scheme 1, Read replies with a variant holding a variant holding uint 1, and ReadOne
        // replies with a variant holding uint 1.
        connection.send(message.createReply(message.member() == QLatin1String("Read")
                                                ? QVariant::fromValue(QDBusVariant(value))
                                                : value));
        return true;
    }

private:
    // Either 1 or 2, since schemeValue gives only those.
    uint m_scheme;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Namespace>();
    qDBusRegisterMetaType<AllSettings>();
    // With no argument the portal starts out light.
    PortalSettings settings(schemeValue(argc > 1 ? argv[1] : "light"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name is claimed, so once a client can see the name the
    // object already answers; on any failure the bus error is printed and the process exits with 1
    // without printing "ready".
    if (!bus.isConnected() || !bus.registerVirtualObject(portalPath, &settings) ||
        !bus.registerService(portalService)) {
        std::fprintf(stderr, "fake portal: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    // Standard output into a pipe is block-buffered, and the parent waits for this line, so it is
    // flushed at once.
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char bytes[256];
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        // End of input, or a read error, ends the event loop, so the process exits when its input
        // is closed.
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        // Bytes build up across reads because a line can arrive in pieces: "dark\nli" applies dark
        // and keeps "li" until the rest of its line comes.
        pending.append(bytes, size_t(count));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            settings.setScheme(schemeValue(pending.substr(0, end)));
            pending.erase(0, end + 1);
            // Printed only after the signal has been sent, so the parent can wait for it.
            std::printf("changed\n");
            std::fflush(stdout);
        }
    });
    return app.exec();
}
