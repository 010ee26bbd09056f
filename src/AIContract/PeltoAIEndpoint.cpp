/*
 * Builds the service socket's path from the private temporary folder, passing on that folder's
 * failure unchanged.
 */
#include "AIContract/PeltoAIEndpoint.h"

namespace vintrel {

Result<QString, FileError> peltoAIEndpoint::socketPath()
{
    const auto folder = files::privateTemporaryFolder();
    if (!folder)
        return folder.error();
    return files::localSocketPath(*folder, socketName());
}

} // namespace vintrel
