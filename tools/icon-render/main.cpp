// vintrel-icon-render FOLDER SIZE...: writes the application icon as
// FOLDER/<size>x<size>/apps/vintrel.png for each size, for the install tree's icon theme.

#include "Design/Tokens/PeltoAppIcon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // A build step: no display is needed, nor wanted.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: vintrel-icon-render FOLDER SIZE...\n");
        return 2;
    }
    const QDir theme(arguments.at(1));
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        bool ok = false;
        const int size = arguments.at(i).toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "vintrel-icon-render: not a size: %s\n",
                         qPrintable(arguments.at(i)));
            return 2;
        }
        const QString folder = theme.filePath(QStringLiteral("%1x%1/apps").arg(size));
        const QString path = QDir(folder).filePath(QStringLiteral("vintrel.png"));
        if (!QDir().mkpath(folder) || !vintrel::PeltoAppIcon::rendered(size).save(path, "PNG")) {
            std::fprintf(stderr, "vintrel-icon-render: could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
