/*
 * Fetches one document with a plain HTTP GET over a non-blocking IPv4 socket, within a single
 * deadline and a size cap. HttpGet connects, sends the request, reads until the server closes, and
 * only then checks status line and length. Whenever the socket is not ready it goes through
 * WaitFor, which watches both the deadline and the caller's stop flag. Failures come back as a
 * response whose `error` gives the reason.
 */
#include "platform/remote/HttpGet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The response head is small; a server that sends more than this before the body is not one
// we talk to.
constexpr size_t kMaxHead = 16 * 1024;
// How often a wait looks at the stop flag.
constexpr int kSliceMs = 50;

// Closes the descriptor on every way out of HttpGet, which has many early returns.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

// Waits for `events` on fd until the deadline, in slices so a stop is seen soon. 1 ready,
// 0 out of time or stopped, -1 an error.
int WaitFor(int fd, short events, SteadyClock::time_point deadline, const std::atomic<bool>* stop, bool& stopped) {
    for (;;) {
        // Looked at before the clock, so a stop is reported as a stop even when the time has run
        // out as well.
        if (stop && stop->load()) {
            stopped = true;
            return 0;
        }
        // Rounded down to whole milliseconds, so less than one millisecond left counts as out of
        // time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0) return 0;
        pollfd p{fd, events, 0};
        // With 120 ms left the polls last at most 50, 50 and then about 20 ms. A slice that ends
        // with nothing ready falls through to the next round of the loop.
        const int r = ::poll(&p, 1, static_cast<int>(left < kSliceMs ? left : kSliceMs));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        // poll also reports errors and hang-ups this way, so ready means only that the next socket
        // call will not block. That call then tells what happened.
        if (r > 0) return 1;
    }
}

HttpResponse Fail(std::string why) {
    HttpResponse r;
    r.error = std::move(why);
    return r;
}

// A head's value for a name (case-insensitive), or npos in `found`.
bool HeaderValue(const std::string& head, const char* name, std::string& value) {
    // The first search skips the status line. In "HTTP/1.0 200 OK\r\nContent-Length: 12\r\n" it
    // finds 15, so the first field starts at 17. The first field with a matching name wins.
    const size_t n = std::strlen(name);
    size_t line = head.find("\r\n");
    while (line != std::string::npos && line + 2 < head.size()) {
        const size_t start = line + 2;
        const size_t end = head.find("\r\n", start);
        const std::string text = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The length test keeps text[n] inside the string, and the colon must follow the name
        // directly, so a longer name with the same beginning does not match.
        if (text.size() > n && text[n] == ':' && strncasecmp(text.c_str(), name, n) == 0) {
            size_t v = n + 1;
            while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) ++v;
            value = text.substr(v);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
            return true;
        }
        line = end;
    }
    return false;
}

} // namespace

HttpResponse HttpGet(const std::string& host, uint16_t port, const std::string& target, double timeoutSeconds,
                     size_t maxBody, const std::atomic<bool>* stop) {
    // Worked out once and shared by connecting, sending and reading, so a slow step leaves less
    // time for the later ones.
    const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                    std::chrono::duration<double>(timeoutSeconds));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // Only a dotted numeric address passes. No name is looked up, so "localhost" is refused.
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return Fail("the host is no IPv4 address");

    Socket s;
    // Non-blocking, so that connect, send and recv return at once and all waiting happens in
    // WaitFor, where it can be cut short.
    s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s.fd < 0) return Fail(std::string("no socket: ") + std::strerror(errno));
    bool stopped = false;
    // WaitFor returns 0 both for a stop and for a timeout; `stopped`, captured by reference, tells
    // them apart.
    auto timedOut = [&](const char* doing) {
        if (stopped) return Fail("stopped");
        return Fail(std::string("no answer ") + doing + " within the timeout");
    };

    if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect that is still under way.
        if (errno != EINPROGRESS) return Fail(std::string("cannot connect: ") + std::strerror(errno));
        const int r = WaitFor(s.fd, POLLOUT, deadline, stop, stopped);
        if (r == 0) return timedOut("while connecting");
        // The socket turns writable when the connection attempt ends, whether it succeeded or not,
        // so the outcome has to be read from SO_ERROR.
        int err = 0;
        socklen_t len = sizeof err;
        if (r < 0 || ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            return Fail(std::string("cannot connect: ") + std::strerror(err ? err : errno));
    }

    // HTTP/1.0 with Connection: close makes the end of the connection mark the end of the body,
    // and it rules out chunked transfer, which the reading loop does not decode.
    const std::string request = "GET " + target + " HTTP/1.0\r\nHost: " + host + ":" + std::to_string(port) +
                                "\r\nAccept: application/json\r\nConnection: close\r\n\r\n";
    size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL turns a connection closed by the server into an EPIPE error; otherwise
        // SIGPIPE would by default end the process. send may take only part of the request, hence
        // the running offset.
        const ssize_t n = ::send(s.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            const int r = WaitFor(s.fd, POLLOUT, deadline, stop, stopped);
            if (r == 0) return timedOut("while sending");
            if (r < 0) return Fail(std::string("cannot send: ") + std::strerror(errno));
            continue;
        }
        return Fail(std::string("cannot send: ") + std::strerror(errno));
    }

    // Read to the end of the connection, never holding more than the head and the body's cap.
    std::string data;
    const size_t limit = kMaxHead + maxBody + 1;
    size_t headEnd = std::string::npos;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            data.append(buffer, static_cast<size_t>(n));
            if (headEnd == std::string::npos) {
                // Searched in all the data so far, because the blank line that ends the head can
                // be split between two reads.
                headEnd = data.find("\r\n\r\n");
                if (headEnd == std::string::npos && data.size() > kMaxHead) return Fail("the response head is too large");
            }
            // Tested after every read, so an oversized document is given up early. With maxBody
            // 1000 and headEnd at 200, 1204 bytes in total still pass and 1205 do not.
            if (headEnd != std::string::npos && data.size() - (headEnd + 4) > maxBody)
                return Fail("the document is larger than " + std::to_string(maxBody) + " bytes");
            if (data.size() > limit) return Fail("the response is too large");
            continue;
        }
        // Zero bytes mean that the server has closed its side, which is the expected end of the
        // response.
        if (n == 0) break;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            const int r = WaitFor(s.fd, POLLIN, deadline, stop, stopped);
            if (r == 0) return timedOut("in full");
            if (r < 0) return Fail(std::string("cannot read: ") + std::strerror(errno));
            continue;
        }
        return Fail(std::string("cannot read: ") + std::strerror(errno));
    }
    if (headEnd == std::string::npos) return Fail(data.empty() ? "the server closed without answering" : "the response has no end of head");

    // Keeps the line break of the last header field but not the blank line after it.
    const std::string head = data.substr(0, headEnd + 2);
    HttpResponse response;
    // "HTTP/1.x NNN reason"
    if (head.rfind("HTTP/1.", 0) != 0 || head.size() < 12 || head[8] != ' ') return Fail("the response is not HTTP");
    // In "HTTP/1.0 200 OK" the space is at index 8 and the code takes 9 to 11. The check above has
    // made sure of at least 12 characters.
    const std::string code = head.substr(9, 3);
    if (code.find_first_not_of("0123456789") != std::string::npos) return Fail("the response has no status code");
    response.status = std::stoi(code);
    response.body = data.substr(headEnd + 4);
    // Nothing but 200 counts as success. A redirect such as 301 is reported as an error, not
    // followed, and the body is dropped.
    if (response.status != 200) {
        response.error = "the server answered " + std::to_string(response.status);
        response.body.clear();
        return response;
    }
    std::string length;
    // Without a Content-Length, the closing of the connection is the only sign that the body is
    // complete.
    if (HeaderValue(head, "Content-Length", length)) {
        // At most 12 digits, so std::stoull below cannot overflow.
        if (length.empty() || length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos)
            return Fail("the response's Content-Length is not a number");
        if (std::stoull(length) != response.body.size())
            return Fail("the document was cut short (" + std::to_string(response.body.size()) + " of " + length + " bytes)");
    }
    response.ok = true;
    return response;
}

} // namespace platform
