// The AI annotation service process. The program starts it when nothing answers on the
// service socket; it ends after a minute in which no client has work.
#include "Foundation/Descriptors.h"
#include "ai-service/PeltoAIService.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    vintrel::descriptors::closeAllOnExec();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vintrel-ai-service"));

    vintrel::PeltoAIService service({});
    const auto listening = service.listen();
    if (!listening) {
        std::fprintf(stderr, "vintrel-ai-service: %s\n", qPrintable(listening.error()));
        return 1;
    }
    QObject::connect(&service, &vintrel::PeltoAIService::idle, &app, &QCoreApplication::quit);
    return app.exec();
}
