#include "Platform/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

namespace vintrel::fileDialogs {

namespace {

// A window the window manager stacks above ordinary ones. Windows it does not manage (tooltips,
// menus, the countdown badge) are left out: nothing can be stacked above them.
bool floatsAbove(const QWidget *window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowType type = window->windowType();
    return window->isVisible() && flags.testFlag(Qt::WindowStaysOnTopHint) &&
           !flags.testFlag(Qt::X11BypassWindowManagerHint) && type != Qt::ToolTip &&
           type != Qt::Popup;
}

bool anyWindowFloatsAbove()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), floatsAbove);
}

} // namespace

QString startFolder(const QString &asked)
{
    if (!asked.isEmpty() && QFileInfo(asked).isDir())
        return QDir::cleanPath(asked);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return QDir::cleanPath(pictures);
    return QDir::homePath();
}

std::optional<QString> ask(QWidget *opener, const QString &directory,
                           const std::function<void(QFileDialog &)> &configure)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    QWidget *owner = opener ? opener->window() : QApplication::activeWindow();
    // Owned by that window, so it goes with it; a guard sees that happen during exec().
    const QPointer<QFileDialog> dialog = new QFileDialog(owner);
    if (anyWindowFloatsAbove())
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog->setDirectory(startFolder(directory));
    configure(*dialog);
    dialog->raise();
    dialog->activateWindow();
    const int outcome = dialog->exec();
    if (!dialog)
        return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    if (outcome != QDialog::Accepted || chosen.isEmpty() || chosen.constFirst().isEmpty())
        return std::nullopt;
    return QDir::cleanPath(chosen.constFirst());
}

} // namespace vintrel::fileDialogs
