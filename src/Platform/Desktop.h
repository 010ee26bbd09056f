#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace vintrel {

// The desktop's handling of links and files: opening a web or mail link or a folder, and
// showing a file in the file manager.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Hands `url` to the user's preferred application.
    virtual void openUrl(const QUrl &url) = 0;
    // Shows the file at `path` selected in the file manager, or opens its folder when the
    // file manager cannot select it. Returns at once.
    virtual void reveal(const QString &path) = 0;

    static Desktop &shared();
    static void setSharedForTesting(std::shared_ptr<Desktop> desktop);
};

} // namespace vintrel
