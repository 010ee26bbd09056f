// GLib's headers use `signals` as a name, so libsecret comes in before any Qt header.
#include <libsecret/secret.h>

#include "Platform/LibsecretStore.h"

#include <memory>

namespace vintrel {

namespace {

const SecretSchema *schema()
{
    // Items are matched by their attributes alone, whichever program stored them.
    static const SecretSchema value = {"app.pelto.capture.Secret",
                                       SECRET_SCHEMA_DONT_MATCH_NAME,
                                       {
                                           {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       },
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    return &value;
}

struct ErrorDeleter {
    void operator()(GError *error) const { g_error_free(error); }
};
struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct TableDeleter {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
struct ValueDeleter {
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
struct ItemListDeleter {
    void operator()(GList *list) const { g_list_free_full(list, g_object_unref); }
};

using Error = std::unique_ptr<GError, ErrorDeleter>;
using Table = std::unique_ptr<GHashTable, TableDeleter>;

SecretStatus failure(GError *raw)
{
    const Error error(raw);
    if (!error)
        return {SecretStatus::Kind::failed, -1, {}};
    return {SecretStatus::Kind::failed, error->code, QString::fromUtf8(error->message)};
}

Table attributes(const QString &service, const QString &account)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    return Table(secret_attributes_build(schema(), "service", serviceText.constData(), "account",
                                         accountText.constData(), nullptr));
}

// The session with the Secret Service, opened anew for each call so that a service that
// appears or goes away later is seen.
std::unique_ptr<SecretService, ObjectDeleter> openService(GError **error)
{
    return std::unique_ptr<SecretService, ObjectDeleter>(secret_service_open_sync(
        SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, error));
}

// The first item that matches the attributes, unlocked, with its secret loaded; the status
// says why there is none.
struct Match {
    std::unique_ptr<SecretService, ObjectDeleter> session;
    std::unique_ptr<GList, ItemListDeleter> items;

    SecretItem *item() const { return static_cast<SecretItem *>(items->data); }
};

SecretStatus findMatch(const QString &service, const QString &account, Match *match)
{
    GError *error = nullptr;
    match->session = openService(&error);
    if (!match->session)
        return failure(error);
    const Table query = attributes(service, account);
    match->items.reset(secret_service_search_sync(
        match->session.get(), schema(), query.get(),
        SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error));
    if (error)
        return failure(error);
    return match->items ? SecretStatus::success() : SecretStatus::notFound();
}

SecretValue *newValue(const QByteArray &data)
{
    return secret_value_new(data.constData(), data.size(), "text/plain");
}

} // namespace

SecretStatus LibsecretStore::find(const QString &service, const QString &account, QByteArray *data)
{
    Match match;
    if (const SecretStatus found = findMatch(service, account, &match); !found.ok())
        return found;
    const std::unique_ptr<SecretValue, ValueDeleter> value(secret_item_get_secret(match.item()));
    if (!value)
        return {SecretStatus::Kind::failed, -1, QStringLiteral("the item is locked")};
    gsize length = 0;
    const gchar *bytes = secret_value_get(value.get(), &length);
    if (data)
        *data = QByteArray(bytes, qsizetype(length));
    return SecretStatus::success();
}

SecretStatus LibsecretStore::update(const QString &service, const QString &account,
                                    const QByteArray &data)
{
    Match match;
    if (const SecretStatus found = findMatch(service, account, &match); !found.ok())
        return found;
    const std::unique_ptr<SecretValue, ValueDeleter> value(newValue(data));
    GError *error = nullptr;
    if (!secret_item_set_secret_sync(match.item(), value.get(), nullptr, &error))
        return failure(error);
    return SecretStatus::success();
}

SecretStatus LibsecretStore::add(const QString &service, const QString &account,
                                 const QByteArray &data)
{
    GError *error = nullptr;
    const auto session = openService(&error);
    if (!session)
        return failure(error);
    const Table query = attributes(service, account);
    const std::unique_ptr<SecretValue, ValueDeleter> value(newValue(data));
    const QByteArray label = (service + QStringLiteral(": ") + account).toUtf8();
    if (!secret_service_store_sync(session.get(), schema(), query.get(), SECRET_COLLECTION_DEFAULT,
                                   label.constData(), value.get(), nullptr, &error))
        return failure(error);
    return SecretStatus::success();
}

SecretStatus LibsecretStore::remove(const QString &service, const QString &account)
{
    GError *error = nullptr;
    const auto session = openService(&error);
    if (!session)
        return failure(error);
    const Table query = attributes(service, account);
    if (secret_service_clear_sync(session.get(), schema(), query.get(), nullptr, &error))
        return SecretStatus::success();
    return error ? failure(error) : SecretStatus::notFound();
}

} // namespace vintrel
