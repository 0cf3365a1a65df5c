#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace heightconv::cli_testing {
namespace {

constexpr int kPollMilliseconds = 20;
constexpr int kReadMilliseconds = 500;
constexpr char kAnswer[] =
    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// The first line of what the client sends, or what came before it stopped.
std::string RequestLine(int connection) {
    std::string request;
    std::array<char, 4096> buffer{};
    pollfd watched{connection, POLLIN, 0};
    while (request.find('\n') == std::string::npos && ::poll(&watched, 1, kReadMilliseconds) > 0) {
        const ssize_t n = ::read(connection, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        request.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return request.substr(0, request.find_first_of("\r\n"));
}

}  // namespace

LoopbackServer::LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

std::string LoopbackServer::Log() const {
    const std::lock_guard lock(mutex_);
    return log_;
}

void LoopbackServer::Serve() {
    while (!stopping_) {
        pollfd watched{listener_, POLLIN, 0};
        if (::poll(&watched, 1, kPollMilliseconds) <= 0)
            continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        const std::string line = RequestLine(connection);
        {
            const std::lock_guard lock(mutex_);
            log_ += "connection: " + line + "\n";
        }
        if (::write(connection, kAnswer, sizeof(kAnswer) - 1) < 0) {
            // The client went: its connection is logged all the same.
        }
        ::close(connection);
    }
}

}  // namespace heightconv::cli_testing
