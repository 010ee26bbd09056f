#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace vintrel {

// The desktop's handling of links and files: opening a web or mail link or a folder, and
// showing a file in the file manager, starting one of the desktop's settings tools.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Hands `url` to the user's preferred application.
    virtual void openUrl(const QUrl &url) = 0;
    // Shows the file at `path` selected in the file manager, or opens its folder when the
    // file manager cannot select it. Returns at once.
    virtual void reveal(const QString &path) = 0;
    // Starts one of the desktop's own tools by its absolute path with fixed arguments, no
    // shell between, and lets it run on its own. False when it could not be started.
    virtual bool startTool(const QString &program, const QStringList &arguments) = 0;

    static Desktop &shared();
    static void setSharedForTesting(std::shared_ptr<Desktop> desktop);
};

} // namespace vintrel
