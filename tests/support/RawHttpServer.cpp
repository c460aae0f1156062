/*
 * A loopback server that, on its own thread, accepts one connection at a time, reads its request
 * head, hands the connection to the test's answer and then closes it. Each Connection wraps the
 * accepted socket and a reference to the server's byte counter, which send adds to as bytes go
 * out. The destructor sets the stop flag, which the accept loop checks between connections and
 * after each 100 ms poll, then joins the thread.
 */
#include "support/RawHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Waits (ten seconds at most) for the peer to send something or close the connection.
bool awaitReadable(int socket) {
    pollfd readable{socket, POLLIN, 0};
    // A hangup or error also counts as ready, so a closed peer ends the wait at once; a timeout
    // gives 0.
    return ::poll(&readable, 1, 10000) == 1;
}

// Reads up to the head's end and no further: a request kept alive must stay whole.
bool readRequestHead(int socket) {
    std::string head;
    // One byte per recv, so no byte past the blank line is consumed.
    while (!head.ends_with("\r\n\r\n")) {
        char byte = 0;
        if (!awaitReadable(socket) || ::recv(socket, &byte, 1, 0) != 1) {
            return false;
        }
        head += byte;
    }
    return true;
}

}  // namespace

bool RawHttpServer::Connection::send(const std::string& bytes) const {
    for (std::size_t sent = 0; sent < bytes.size();) {
        // A peer that reads nothing for a second counts as gone.
        pollfd writable{socket_, POLLOUT, 0};
        // Checking revents rejects a ready result that carries only POLLERR or POLLHUP.
        if (::poll(&writable, 1, 1000) != 1 || (writable.revents & POLLOUT) == 0) {
            return false;
        }
        const ssize_t count =
            ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
        sent_ += static_cast<std::uint64_t>(count);
    }
    return true;
}

bool RawHttpServer::Connection::readRequest() const {
    return readRequestHead(socket_);
}

void RawHttpServer::Connection::awaitClose() const {
    char buffer[4096];
    // Discards what arrives until an orderly close (0), an error or ten idle seconds.
    while (awaitReadable(socket_) && ::recv(socket_, buffer, sizeof buffer, 0) > 0) {
    }
}

bool RawHttpServer::Connection::resetOnClose() const {
    // Linger on with a zero timeout makes the later close send RST and drop unsent data.
    const linger abort{1, 0};
    return ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort) == 0;
}

RawHttpServer::RawHttpServer(std::function<void(const Connection&)> answer) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zero port lets the kernel choose one, which getsockname then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("The raw HTTP server could not listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, answer = std::move(answer)] {
        while (!stopping_.load()) {
            pollfd incoming{listener_, POLLIN, 0};
            if (::poll(&incoming, 1, 100) != 1) {
                continue;
            }
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                continue;
            }
            // The answer runs even when the head never came whole.
            readRequestHead(connection);
            answer(Connection(connection, bytesSent_));
            ::close(connection);
        }
    });
}

RawHttpServer::~RawHttpServer() {
    stopping_.store(true);
    // Waits for any answer still running.
    thread_.join();
    ::close(listener_);
}

std::string RawHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}
