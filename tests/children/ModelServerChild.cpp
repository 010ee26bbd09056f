// A local model server that answers every request with the same list of models, for the tests
// of whom such a server belongs to (they start it as another account). It listens on the IPv4
// address and port of its arguments (127.0.0.1 and a free port without them) and writes, one
// line each on standard output: "port <n>" once it listens, "connection" for each connection
// it takes, "request <first line>" and "host <Host header>" for each request, and "ended <n>"
// with the bytes each connection brought once it is done with it. It ends by itself after two
// minutes, or when the test that started it ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr unsigned kLifetimeSeconds = 120;

// Reads the request; the bytes that came.
size_t answer(int connection)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t got = ::read(connection, buffer, sizeof buffer);
        if (got <= 0)
            return request.size();
        request.append(buffer, size_t(got));
    }
    std::printf("request %s\n", request.substr(0, request.find("\r\n")).c_str());
    std::string lower = request;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const size_t host = lower.find("\r\nhost:");
    if (host != std::string::npos) {
        const size_t start = request.find_first_not_of(' ', host + 7);
        std::printf("host %s\n",
                    request.substr(start, request.find("\r\n", start) - start).c_str());
    }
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
            break;
        sent += size_t(wrote);
    }
    return request.size();
}

} // namespace

int main(int argc, char **argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::alarm(kLifetimeSeconds);
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (argc > 1 && ::inet_pton(AF_INET, argv[1], &address.sin_addr) != 1) {
        std::fprintf(stderr, "model server child: not an IPv4 address: %s\n", argv[1]);
        return 2;
    }
    if (argc > 2)
        address.sin_port = htons(uint16_t(std::atoi(argv[2])));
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
        const size_t brought = answer(connection);
        ::close(connection);
        std::printf("ended %zu\n", brought);
        std::fflush(stdout);
    }
}
