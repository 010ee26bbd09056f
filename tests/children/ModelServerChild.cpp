// A local model server that answers every request with the same list of models, for the tests
// of whom such a server belongs to (they start it as another account). It listens on
// 127.0.0.1 at a free port and writes, one line each on standard output: "port <n>" once it
// listens, "connection" for each connection it takes and "request <first line>" for each
// request. It ends by itself after two minutes, or when the test that started it ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

constexpr unsigned kLifetimeSeconds = 120;

void answer(int connection)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t got = ::read(connection, buffer, sizeof buffer);
        if (got <= 0)
            return;
        request.append(buffer, size_t(got));
    }
    std::printf("request %s\n", request.substr(0, request.find("\r\n")).c_str());
    std::fflush(stdout);
    const std::string body = R"({"object":"list","data":[{"id":"llava:latest"}]})";
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                 "Content-Length: " +
                                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                                 body;
    size_t sent = 0;
    while (sent < response.size()) {
        const ssize_t wrote = ::write(connection, response.data() + sent, response.size() - sent);
        if (wrote <= 0)
            return;
        sent += size_t(wrote);
    }
}

} // namespace

int main()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::alarm(kLifetimeSeconds);
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::perror("model server child");
        return 1;
    }
    std::printf("port %d\n", int(ntohs(address.sin_port)));
    std::fflush(stdout);
    for (;;) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        std::printf("connection\n");
        std::fflush(stdout);
        answer(connection);
        ::close(connection);
    }
}
