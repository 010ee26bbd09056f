#pragma once

#include "Foundation/Result.h"
#include "Intelligence/Model/LocalAIError.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace vintrel {

// One file of a complete install: its plain name (one path component) and exact size.
struct LocalAIModelFile {
    QString name;
    qint64 bytes = 0;

    bool operator==(const LocalAIModelFile &) const = default;
};

// The one on-device model the program supports, and the questions it answers about the disk.
// A value: `standard()` is the real model, fixed when the program is built; tests make their
// own (the same names with small sizes, a local hub) and hand it to the installer.
//
// Folders are absolute paths without a trailing slash. Nothing here keeps state; every member
// may be called from any thread. The disk questions read file attributes only, never contents,
// and never throw: anything unreadable counts as missing.
class LocalAICatalog {
public:
    QString repoID;           // repository on the model hub
    QString revision;         // pinned commit every file is downloaded from
    QString folderName;       // the install folder inside a models folder
    QString hubDirectoryName; // the repository's folder inside a hub cache
    QString displaySize;      // download size shown to the user
    QString displayName;      // name shown in the model table
    qint64 expectedBytes = 0; // sum of the file sizes: the denominator of every fraction
    int speedRating = 0;
    int accuracyRating = 0;
    // In install order: the weights come sixth.
    std::vector<LocalAIModelFile> files;
    // Scheme and host of the hub, ending in "/" (the build's VINTREL_MODEL_HUB).
    QString hubBase;

    // The real model.
    static const LocalAICatalog &standard();
    // The catalogue in force: `standard()` unless a test replaced it.
    static LocalAICatalog shared();
    // Null restores `standard()`.
    static void setSharedForTesting(std::shared_ptr<const LocalAICatalog> catalog);

    // Size of "model.safetensors", 0 when the catalogue has none.
    qint64 weightBytes() const;
    // Whether `name` is one of the catalogue's file names.
    bool hasFile(const QString &name) const;

    // `<modelsFolder>/<folderName>`. Path arithmetic only.
    QString installDirectory(const QString &modelsFolder) const;
    // `isComplete(installDirectory(modelsFolder))`.
    bool isInstalled(const QString &modelsFolder) const;
    // Every catalogue file is present in `folder` at exactly its size (links followed);
    // other files do not matter. Stops at the first mismatch.
    bool isComplete(const QString &folder) const;
    // The folder at or under `place` that holds a complete install: the place itself, the
    // first complete snapshot of a hub cache (by name, hidden entries and links skipped), a
    // hub-cache repository folder inside it, then an install folder inside it. A file named
    // "model.safetensors", "tokenizer.json" or "config.json" stands for its folder. Every real
    // folder is entered at most once, so a link cycle ends the search.
    std::optional<QString> resolveCompleteInstall(const QString &place) const;
    // Whether the files of `folder` can be taken on their sizes alone: the folder, every
    // file's final target and that target's folder belong to the user or root and can be
    // written by no one else.
    bool isTrustworthy(const QString &folder) const;
    // Deletes the install folder of `modelsFolder` with everything in it; nothing to delete is
    // no error. Links are removed themselves, never what they lead to. What was removed before
    // a failure stays removed. The models folder itself is kept.
    [[nodiscard]] Result<Done, LocalAIError> removeInstall(const QString &modelsFolder) const;
    // The download address of a catalogue file:
    // `<hub><repo>/resolve/<revision>/<name>?download=true`.
    QUrl resolveURL(const QString &fileName) const;

    // Size in bytes of the regular file that `path` finally leads to; nothing when there is
    // none or it cannot be read.
    static std::optional<qint64> fileSize(const QString &path);
};

} // namespace vintrel
