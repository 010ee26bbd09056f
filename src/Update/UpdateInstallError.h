#pragma once

#include <QString>

namespace vintrel {

// Why an update could not be installed; the installed program is untouched in every case.
struct UpdateInstallError {
    enum class Kind {
        unsupportedArchive, // not a zip archive
        unpackFailed,       // unzip failed, or the contents are too large or unsafe
        missingApp,         // no install tree inside
        wrongBundle,        // another program, or another version than the feed announced
        replaceFailed,      // our own install tree cannot be replaced safely
        relaunchFailed,     // the relaunch script could not start
        fileFailed,         // a work folder or the script could not be written
    };

    Kind kind;
    QString detail; // fileFailed: the system's message

    static UpdateInstallError make(Kind kind) { return {kind, {}}; }
    static UpdateInstallError fileFailed(const QString &why) { return {Kind::fileFailed, why}; }

    QString message() const;
    bool operator==(const UpdateInstallError &other) const { return kind == other.kind; }
};

} // namespace vintrel
