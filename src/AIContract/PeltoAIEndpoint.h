#pragma once

#include "Foundation/Files.h"
#include "Foundation/Result.h"

#include <QString>

namespace vintrel {

// Where the program and the AI annotation service meet: a local socket in the user's private
// temporary folder, served by an executable installed beside the program.
namespace peltoAIEndpoint {

inline QString socketName()
{
    return QStringLiteral("ai-service.sock");
}
inline QString executableName()
{
    return QStringLiteral("vintrel-ai-service");
}
// `<private temporary folder>/ai-service.sock`; fails when that folder cannot be made
// private or the path is too long for a socket.
Result<QString, FileError> socketPath();

} // namespace peltoAIEndpoint

} // namespace vintrel
