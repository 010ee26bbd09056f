/*
 * Turns an engine kind into user-facing text. The short label comes from the engine's EnumTable
 * entry and the detail from a fixed sentence per engine. Both pass through Qt translation under
 * the "TranslateEngineKind" context.
 */
#include "Intelligence/Translation/TranslateEngineKind.h"

#include <QCoreApplication>

namespace vintrel {

QString engineLabel(TranslateEngineKind engine)
{
    return QCoreApplication::translate("TranslateEngineKind", entryOf(engine).label.data());
}

QString engineDetail(TranslateEngineKind engine)
{
    switch (engine) {
    case TranslateEngineKind::cloud:
        return QCoreApplication::translate(
            "TranslateEngineKind",
            "Vintrel’s translation service. Ready immediately — no account or API key.");
    case TranslateEngineKind::apple:
        return QCoreApplication::translate(
            "TranslateEngineKind",
            "On-device via Apertium. Private; needs an Apertium language pair.");
    case TranslateEngineKind::localModel:
        // The model runs in the local model server that also names captures.
        return QCoreApplication::translate(
            "TranslateEngineKind",
            "Uses the local model server that names your captures. Private while that server "
            "runs on this computer; a few seconds for longer text.");
    }
    // Reached only for a value outside the three enumerators, which gets an empty string.
    return {};
}

} // namespace vintrel
