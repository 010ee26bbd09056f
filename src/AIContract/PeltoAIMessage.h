#pragma once

#include "Foundation/EnumTable.h"
#include "Foundation/Json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vintrel {

// The four messages that the program sends to the AI annotation service.
enum class PeltoAIMethod { prepare, generate, translate, cancel };

template <> struct EnumTable<PeltoAIMethod> {
    static constexpr std::array<EnumCase<PeltoAIMethod>, 4> cases{{
        {PeltoAIMethod::prepare, "prepare"},
        {PeltoAIMethod::generate, "generate"},
        {PeltoAIMethod::translate, "translate"},
        {PeltoAIMethod::cancel, "cancel"},
    }};
};

// The envelope of one message to the service. `argument` is the model folder's path for
// prepare, the record's JSON text for generate and translate, and the capture's UUID text for
// cancel. The service answers every message but cancel with a reply of the same id.
struct PeltoAIServiceRequest {
    std::uint64_t id = 0;
    PeltoAIMethod method = PeltoAIMethod::prepare;
    QString argument;

    bool expectsReply() const { return method != PeltoAIMethod::cancel; }

    QByteArray toJson() const;
    static json::JsonResult<PeltoAIServiceRequest> fromJson(const QByteArray &bytes);
    friend bool operator==(const PeltoAIServiceRequest &, const PeltoAIServiceRequest &) = default;
};

// The envelope of one reply. A prepare succeeded when `ok` is true; a generation or a
// translation when `data` holds the response record's JSON text. `error` is the service's
// user-readable text, when it gave one.
struct PeltoAIServiceReply {
    std::uint64_t id = 0;
    bool ok = false;
    std::optional<QString> data;
    std::optional<QString> error;

    QByteArray toJson() const;
    static json::JsonResult<PeltoAIServiceReply> fromJson(const QByteArray &bytes);
    friend bool operator==(const PeltoAIServiceReply &, const PeltoAIServiceReply &) = default;
};

} // namespace vintrel
