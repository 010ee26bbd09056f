#include "AIContract/PeltoAIEndpoint.h"

namespace vintrel {

Result<QString, FileError> PeltoAIEndpoint::socketPath()
{
    const auto folder = Files::privateTemporaryFolder();
    if (!folder)
        return folder.error();
    return *folder + u'/' + socketName();
}

} // namespace vintrel
