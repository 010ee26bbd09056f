// A window of another program that takes drops: it prints the offered types, one a line, and
// for image/png the decoded size, then "dropped", and quits.
// Arguments: x y width height.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QWidget>

#include <cstdio>

namespace {

// Accepts every drag and logs to standard output: "over" on the first drag move only, and on a
// drop, before "dropped", the centre pixel of a decoded PNG and one "url" line per URL offered.
class DropTarget final : public QWidget {
public:
    DropTarget()
    {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("drop target"));
        // The whole widget is painted in solid green, since autoFillBackground fills it with the
        // palette's Window colour.
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0, 128, 0));
        setPalette(palette);
        setAutoFillBackground(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        // m_over is never reset, so "over" prints once per run, even if the drag leaves and comes
        // back.
        if (!m_over) {
            std::printf("over\n");
            std::fflush(stdout);
            m_over = true;
        }
        event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        const QMimeData *data = event->mimeData();
        for (const QString &format : data->formats())
            std::printf("type %s\n", qPrintable(format));
        QImage image;
        // When no image/png data is offered, loading fails and the "png" line is left out; for a
        // 10x6 picture the pixel at (5, 3) is printed as eight hex digits of ARGB.
        if (image.loadFromData(data->data(QStringLiteral("image/png")), "PNG"))
            std::printf("png %dx%d %08x\n", image.width(), image.height(),
                        unsigned(image.pixel(image.width() / 2, image.height() / 2)));
        for (const QUrl &url : data->urls())
            std::printf("url %s\n", qPrintable(url.toString()));
        std::printf("dropped\n");
        std::fflush(stdout);
        event->acceptProposedAction();
        // Ending the event loop makes app.exec() return, so main ends with its status.
        QApplication::quit();
    }

private:
    bool m_over = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Counted after QApplication has taken its own options out of argc and argv.
    if (argc < 5)
        return 2;
    DropTarget target;
    target.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                       std::atoi(argv[4]));
    target.show();
    std::printf("shown\n");
    std::fflush(stdout);
    return app.exec();
}
