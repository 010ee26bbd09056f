/*
 * Walks this process's descriptor list under /proc and sets close-on-exec on each numbered
 * descriptor above 2, passing over the directory stream's own descriptor; when /proc cannot be
 * opened, nothing changes.
 */
#include "Foundation/Descriptors.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace vintrel::descriptors {

void closeAllOnExec()
{
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    const int own = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        char *end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        // Names that are not whole numbers, such as "." and "..", are skipped here.
        if (end == entry->d_name || *end != '\0' || descriptor <= 2 || descriptor == own)
            continue;
        const int flags = ::fcntl(int(descriptor), F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(int(descriptor), F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(folder);
}

} // namespace vintrel::descriptors
