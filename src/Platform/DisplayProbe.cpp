#include "Platform/DisplayProbe.h"

#include "Platform/XcbConnection.h"

namespace vintrel::displayProbe {

bool reachable(QString *failure)
{
    return XcbConnection::open(failure) != nullptr;
}

QString displayKey()
{
    QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const qsizetype dot = display.indexOf(QLatin1Char('.'), colon);
        if (dot > 0)
            display.truncate(dot);
    }
    return display;
}

} // namespace vintrel::displayProbe
