#include "RunningInstance.h"

#include "Foundation/InstanceProtocol.h"
#include "Foundation/RuntimeFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace vintrel::launcher {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds retryPause{50};

int remainingMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::max<long long>(left, 0));
}

// Waits until `socket` is ready for `events` or the deadline passes; false then, with errno
// set.
bool waitFor(int socket, short events, Clock::time_point deadline)
{
    while (true) {
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, remainingMs(deadline));
        if (ready > 0)
            return true;
        if (ready == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR)
            return false;
    }
}

// One attempt: connects, sends the framed message and reads the answer. Empty when the
// instance has taken it, else what went wrong.
std::optional<std::string> attempt(const sockaddr_un &address, std::string_view message,
                                   Clock::time_point deadline)
{
    // Non-blocking, so that a program too stopped to accept cannot hold the launch past the
    // deadline, not even in connect().
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid())
        return std::string(std::strerror(errno));
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) !=
        0) {
        if (errno == ENOENT)
            return "its socket " + std::string(address.sun_path) + " is missing";
        return std::string(std::strerror(errno));
    }

    const auto prefix = instanceProtocol::lengthPrefix(std::uint32_t(message.size()));
    std::string frame(prefix.data(), prefix.size());
    frame += message;
    std::size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t written =
            ::send(socket.get(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (written > 0) {
            sent += std::size_t(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (!waitFor(socket.get(), POLLOUT, deadline))
                return std::string(std::strerror(errno));
        } else {
            return std::string(std::strerror(errno));
        }
    }

    while (true) {
        if (!waitFor(socket.get(), POLLIN, deadline))
            return std::string(std::strerror(errno));
        char answer = 0;
        const ssize_t read = ::recv(socket.get(), &answer, 1, 0);
        if (read == 1)
            return answer == instanceProtocol::taken
                       ? std::nullopt
                       : std::optional<std::string>("an unexpected answer");
        if (read == 0)
            return std::string("the connection was closed");
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return std::string(std::strerror(errno));
    }
}

} // namespace

RunningInstance::RunningInstance(FileDescriptor folder, std::string socketPath,
                                 std::string lockName)
    : m_folder(std::move(folder)), m_socketPath(std::move(socketPath)),
      m_lockName(std::move(lockName))
{
}

std::optional<RunningInstance> RunningInstance::find(const std::string &key)
{
    const auto place = runtimeFolder::place();
    if (!place)
        return std::nullopt;
    // Checked on what was opened, not on the name, so nothing can be swapped in between.
    FileDescriptor folder(
        ::open(place->path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!folder.valid() || ::fstat(folder.get(), &status) != 0 || status.st_uid != ::getuid() ||
        (status.st_mode & 077) != 0)
        return std::nullopt;
    const std::string base = instanceProtocol::fileBase(key);
    std::string socketPath = place->path + "/" + base + ".socket";
    if (socketPath.size() >= sizeof(sockaddr_un::sun_path))
        return std::nullopt;
    RunningInstance instance(std::move(folder), std::move(socketPath), base + ".lock");
    if (!instance.holder())
        return std::nullopt;
    return instance;
}

std::optional<long> RunningInstance::holder() const
{
    const FileDescriptor lock(
        ::openat(m_folder.get(), m_lockName.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!lock.valid())
        return std::nullopt;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    if (::fcntl(lock.get(), F_GETLK, &range) != 0 || range.l_type == F_UNLCK)
        return std::nullopt;
    // A holder in another process namespace reads as 0.
    return long(std::max<pid_t>(range.l_pid, 0));
}

Delivery RunningInstance::deliver(std::string_view message, std::chrono::milliseconds timeout) const
{
    const Clock::time_point deadline = Clock::now() + timeout;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, m_socketPath.c_str(), m_socketPath.size() + 1);
    std::string failure = "no answer";
    while (true) {
        const auto failed = attempt(address, message, deadline);
        if (!failed)
            return {Delivery::Outcome::taken, {}};
        failure = *failed;
        const auto process = holder();
        if (!process)
            return {Delivery::Outcome::gone, failure};
        if (remainingMs(deadline) == 0)
            return {Delivery::Outcome::unanswered, failure, *process};
        std::this_thread::sleep_for(std::min<Clock::duration>(retryPause, deadline - Clock::now()));
    }
}

} // namespace vintrel::launcher
