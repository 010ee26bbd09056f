/*
 * Turns the stored server preferences into usable values. read() fills blank preferences with
 * their defaults. endpointUrl() checks the address and cuts it down to a bare base. remoteHostOf()
 * tells, without any name lookup, whether that base names a host other than this computer.
 * remoteHost() runs endpointUrl() first, so an address that fails its check yields nothing.
 */
#include "AIContract/LocalModelServerSettings.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace vintrel {

namespace {

QString settingsText(const char *text)
{
    return QCoreApplication::translate("LocalModelServerSettings", text);
}

// A value of only whitespace counts as blank, so "  " gives the fallback; a value that is set
// comes back trimmed.
QString serverSettingOrDefault(const QString &stored, std::string_view fallback)
{
    const QString trimmed = stored.trimmed();
    return trimmed.isEmpty() ? QString::fromUtf8(fallback.data(), qsizetype(fallback.size()))
                             : trimmed;
}

} // namespace

Result<QUrl, QString> LocalModelServerSettings::endpointUrl() const
{
    QUrl url(endpoint, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return settingsText("The local model server address “%1” is not an http or https address.")
            .arg(endpoint);
    // A password in the address would travel with every request and show in every message.
    if (!url.userInfo().isEmpty())
        return settingsText(
            "The local model server address must not hold a user name or password.");
    url.setQuery(QString());
    url.setFragment(QString());
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path);
    return url;
}

std::optional<QString> LocalModelServerSettings::remoteHost() const
{
    const auto url = endpointUrl();
    if (!url)
        return std::nullopt;
    return remoteHostOf(*url);
}

std::optional<QString> LocalModelServerSettings::remoteHostOf(const QUrl &base)
{
    const QString host = base.host();
    if (host.isEmpty())
        return std::nullopt;
    // Trailing dots are dropped only for the name test, so "localhost." counts as this computer;
    // the host returned keeps its dots.
    QString name = host;
    while (name.endsWith(u'.'))
        name.chop(1);
    if (name.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const QHostAddress address(host);
    if (address.isLoopback() ||
        address.isEqual(QHostAddress::AnyIPv4, QHostAddress::ConvertV4MappedToIPv4) ||
        address.isEqual(QHostAddress::AnyIPv6, QHostAddress::StrictConversion))
        return std::nullopt;
    return host;
}

LocalModelServerSettings LocalModelServerSettings::read(const PreferenceStore &store)
{
    return {serverSettingOrDefault(localModelServerKeys::endpoint.value(store),
                                   localModelServerKeys::endpoint.rule().fallback),
            serverSettingOrDefault(localModelServerKeys::model.value(store),
                                   localModelServerKeys::model.rule().fallback)};
}

} // namespace vintrel
