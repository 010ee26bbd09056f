#pragma once

#include "Foundation/Files.h"
#include "Foundation/Result.h"

#include <QTemporaryDir>

#include <memory>

namespace vintrel {

// A private, empty profile for the command-line self-test, so that its checks give the same
// answers whatever the user has set, and it can neither change nor prune what the user keeps:
// fresh preferences, with exports unframed, and an empty capture history in a new folder inside
// the private temporary folder. While it lives, PreferenceStore::shared() and
// CaptureHistoryStore::shared() are its own; destroying it writes out and drops both, puts the
// user's defaults back for any later use, and deletes the folder.
//
// Install it before anything reads a preference: the model reads its frame style when it is
// made. GUI thread.
class SelftestProfile {
public:
    static Result<std::unique_ptr<SelftestProfile>, FileError> install();
    ~SelftestProfile();
    SelftestProfile(const SelftestProfile &) = delete;
    SelftestProfile &operator=(const SelftestProfile &) = delete;

    const QString &folder() const { return m_folder; }

private:
    explicit SelftestProfile(std::unique_ptr<QTemporaryDir> dir);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

} // namespace vintrel
