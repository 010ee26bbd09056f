/*
 * Tells whether an X display is reachable by opening a throwaway connection, and keys per-display
 * state by DISPLAY.
 */
#include "Platform/DisplayProbe.h"

#include "Foundation/InstanceProtocol.h"
#include "Platform/XcbConnection.h"

namespace vintrel::displayProbe {

bool reachable(QString *failure)
{
    return XcbConnection::open(failure) != nullptr;
}

QString displayKey()
{
    return QString::fromLocal8Bit(instanceProtocol::displayKey(qgetenv("DISPLAY").toStdString()));
}

} // namespace vintrel::displayProbe
