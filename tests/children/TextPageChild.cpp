// A window of another program that shows black text on white, for the end-to-end tests that
// read or translate text from the screen and capture a front window. Arguments: x y width
// height text [family pixel-size]; the text, whose line breaks start new lines, is DejaVu Sans
// at 56 pixels unless a face and size follow. Prints "shown" once it has asked for its window;
// the window is mapped and drawn some time after.

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("text-page"));
    if (argc < 6)
        return 2;
    const QStringList arguments = QApplication::arguments();
    QLabel page(arguments.at(5));
    page.setWindowTitle(QStringLiteral("text page"));
    page.setAlignment(Qt::AlignCenter);
    QFont font(argc >= 8 ? arguments.at(6) : QStringLiteral("DejaVu Sans"));
    font.setPixelSize(argc >= 8 ? arguments.at(7).toInt() : 56);
    page.setFont(font);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    page.setPalette(palette);
    page.setAutoFillBackground(true);
    page.setGeometry(arguments.at(1).toInt(), arguments.at(2).toInt(), arguments.at(3).toInt(),
                     arguments.at(4).toInt());
    page.show();
    QTimer::singleShot(0, &page, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
