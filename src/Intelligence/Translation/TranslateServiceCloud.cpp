// The cloud provider of TranslateService.
#include "Intelligence/Translation/TranslateService.h"
#include "Intelligence/Translation/TranslateServiceReport.h"

#include "Foundation/Brand.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/Json.h"
#include "Foundation/Scheduler.h"
#include "Foundation/TextUnits.h"
#include "Intelligence/Translation/LanguageDetector.h"
#include "Intelligence/Translation/TranslateCache.h"
#include "Intelligence/Translation/TranslateSettings.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace vintrel {

using translateService::report;

namespace {

// The deadline runs from send until finished or settle. It bounds the whole exchange, not the idle
// time between reads.
constexpr double timeoutSeconds = 20;
// 1 MiB, which is 1,048,576 bytes. A reply growing past it is reported as an unexpected response.
constexpr qint64 maximumReplyBytes = 1 << 20;

QString unexpectedResponse()
{
    return QCoreApplication::translate("TranslateError",
                                       "Translate API returned an unexpected response.");
}

// One network access manager for the run, on the GUI thread, gone with the application.
QNetworkAccessManager &network()
{
    // The QPointer lets a later call build a new manager if the old one was destroyed. Parenting
    // it to the application ties its lifetime to the run.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// A missing or non-string member reads as an empty string, so callers that must tell these cases
// apart check hasStringMember first.
QString stringMember(const nlohmann::json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

bool hasStringMember(const nlohmann::json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string();
}

// One request and its reply: watches the time and the reply's size, and reports once.
class CloudExchange : public QObject {
public:
    using Done = std::function<void(Result<TranslateResult, TranslateError>)>;

    // Because context is the parent, the exchange, and with it its reply, is destroyed together
    // with the caller's context.
    CloudExchange(QObject *context, TranslateResult partial, QString cacheKey, Done done)
        : QObject(context), m_partial(std::move(partial)), m_cacheKey(std::move(cacheKey)),
          m_done(std::move(done))
    {
    }

    // A live reply remains here only when the exchange dies before settling, for example with its
    // context. The handler is then destroyed without ever being called.
    ~CloudExchange() override
    {
        if (m_reply) {
            // Disconnecting first keeps abort's signals from reaching an object that is being
            // destroyed.
            disconnect(m_reply, nullptr, this, nullptr);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    void send(const QNetworkRequest &request, const QByteArray &body)
    {
        m_reply = network().post(request, body);
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { readSome(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { finished(); });
        // The timer belongs to this exchange, and finished or settle cancels it. It fires only if
        // the reply has not completed within 20 seconds.
        m_deadline = Scheduler::shared().after(timeoutSeconds, this, [this] {
            fail(TranslateError{TranslateError::Kind::transportFailed,
                                QCoreApplication::translate(
                                    "TranslateError", "The request to Translate API timed out.")});
        });
    }

private:
    void readSome()
    {
        // The size is checked on every chunk, so an oversized reply stops early instead of being
        // buffered in full.
        m_body += m_reply->readAll();
        if (m_body.size() > maximumReplyBytes)
            fail(TranslateError::networkError(unexpectedResponse()));
    }

    void finished()
    {
        // The deadline is cancelled first, so the timeout cannot report as well.
        m_deadline.cancel();
        // The QPointer is null if the reply was destroyed elsewhere, and nothing is reported then.
        if (!m_reply)
            return;
        m_body += m_reply->readAll();
        if (m_body.size() > maximumReplyBytes) {
            fail(TranslateError::networkError(unexpectedResponse()));
            return;
        }
        const QVariant statusAttribute =
            m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Only a failure with no HTTP status is a transport error. An error that does carry a
        // status falls through to the status check, where a JSON error member can supply the
        // message.
        if (m_reply->error() != QNetworkReply::NoError && !statusAttribute.isValid()) {
            fail(TranslateError{TranslateError::Kind::transportFailed, m_reply->errorString()});
            return;
        }
        // With no status and no error, status becomes 0. That fails the 2xx check and reads as
        // unavailable (HTTP 0).
        const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
        auto parsed = json::parse(m_body);
        // A body that does not parse, or is not an object, becomes an empty object, so the member
        // checks below fail without special cases.
        nlohmann::json object =
            parsed && parsed->is_object() ? std::move(parsed).value() : nlohmann::json::object();

        if (status < 200 || status > 299) {
            DiagnosticLogger::log(QStringLiteral("Translate API answered HTTP %1").arg(status));
            const QString message =
                hasStringMember(object, "error")
                    ? stringMember(object, "error")
                    : QCoreApplication::translate("TranslateError",
                                                  "Translate API is unavailable (HTTP %1).")
                          .arg(status);
            fail(TranslateError::networkError(message));
            return;
        }
        if (!hasStringMember(object, "translated")) {
            fail(TranslateError::networkError(unexpectedResponse()));
            return;
        }
        // A translation that is only whitespace counts as empty.
        const QString translated = stringMember(object, "translated").trimmed();
        if (translated.isEmpty()) {
            fail(TranslateError::networkError(QCoreApplication::translate(
                "TranslateError", "Translate API returned an empty translation.")));
            return;
        }
        TranslateResult result = m_partial;
        result.translated = translated;
        // When the provider names a source language, it replaces the one the caller gave.
        if (const QString source = stringMember(object, "source"); !source.isEmpty())
            result.sourceLanguage = source;
        // Only successful replies are cached, under the key the caller computed.
        TranslateCache::insert(m_cacheKey, result);
        settle(std::move(result));
    }

    void fail(TranslateError error) { settle(std::move(error)); }

    // Every path ends here. Exchanging m_done for null means the handler is called at most once,
    // and the exchange then deletes itself.
    void settle(Result<TranslateResult, TranslateError> result)
    {
        m_deadline.cancel();
        if (m_reply) {
            disconnect(m_reply, nullptr, this, nullptr);
            if (m_reply->isRunning())
                m_reply->abort();
            m_reply->deleteLater();
            m_reply = nullptr;
        }
        if (Done done = std::exchange(m_done, nullptr))
            done(std::move(result));
        deleteLater();
    }

    const TranslateResult m_partial;
    const QString m_cacheKey;
    Done m_done;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    ScopedTask m_deadline;
};

} // namespace

void TranslateService::translateWithConfiguredCloudProvider(const QString &text,
                                                            const std::optional<QString> &source,
                                                            const QString &target, QObject *context,
                                                            Handler<TranslateResult> done)
{
    // The checks run in this order: blank text, length, cache, endpoint. Each early answer still
    // goes through report.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        report<TranslateResult>(context, std::move(done), TranslateError::noTextError());
        return;
    }
    // The limit applies to text::graphemeCount of the trimmed text, not to its UTF-16 length.
    if (text::graphemeCount(trimmed) > cloudCharacterLimit) {
        report<TranslateResult>(context, std::move(done),
                                TranslateError::segmentTooLongError(cloudCharacterLimit));
        return;
    }
    const bool hasSource = source && !source->isEmpty();
    // Example: no source and the text " Hi " give the key <code>|*|Hi, where <code> is
    // googleTranslateCode(target). A source that is present but empty keeps its empty string in
    // the key, while the body leaves source out.
    const QString key = LanguageDetector::googleTranslateCode(target) + QLatin1Char('|') +
                        (source ? *source : QStringLiteral("*")) + QLatin1Char('|') + trimmed;
    if (const auto cached = TranslateCache::lookup(key)) {
        report<TranslateResult>(context, std::move(done), *cached);
        return;
    }

    const std::optional<QUrl> endpoint = TranslateSettings::cloudEndpoint();
    if (!endpoint) {
        report<TranslateResult>(
            context, std::move(done),
            TranslateError::networkError(QCoreApplication::translate(
                "TranslateError", "Translate API is not configured in this build.")));
        return;
    }

    QNetworkRequest request(*endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/json; charset=utf-8"));
    // The client token from the settings is sent in a custom header on every request.
    request.setRawHeader("X-Pelto-Translate",
                         translatePreferenceKeys::clientToken.value().toUtf8());
    request.setHeader(QNetworkRequest::UserAgentHeader, Brand::translateUserAgent());
    // Never to a plain-http address once the exchange has started over https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);

    // The body carries the trimmed text, while the result's original stays the untrimmed text
    // through partial.
    nlohmann::json body = {{"text", trimmed.toStdString()},
                           {"target", LanguageDetector::googleTranslateCode(target).toStdString()}};
    if (hasSource)
        body["source"] = LanguageDetector::googleTranslateCode(*source).toStdString();
    // error_handler_t::replace substitutes invalid UTF-8 instead of throwing, so the dump cannot
    // fail on such input.
    const std::string encoded = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    // translated is left empty here and filled from the reply in finished.
    TranslateResult partial{text, {}, source, target, TranslateEngineKind::cloud, false};
    // The exchange is owned by context through parenting and deletes itself after settling.
    auto *exchange = new CloudExchange(context, std::move(partial), key, std::move(done));
    exchange->send(request, QByteArray::fromStdString(encoded));
}

} // namespace vintrel
