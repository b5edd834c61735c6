/*
 * Gives tests a loopback socket to fetch from, with answers they can change, delay or stretch
 * while it runs. The constructor opens the listening port and starts a thread that accepts one
 * connection, reads its request up to the blank line, answers and closes before taking the next.
 * The test thread steers it through fields guarded by one mutex, and the serving thread copies
 * them for each request once a hold has ended. A condition variable carries holding, releasing and
 * stopping between the two sides.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

// A one-thread HTTP server on 127.0.0.1 for the tests, over TLS when given a certificate: it
// answers every request with the bytes it is given (one at a time when trickling, followed by
// filler when padded), and while held, waits before answering until released (or for good).
class LocalHttpServer {
public:
    struct Tls {
        std::string certificate; // PEM files
        std::string key;
    };

    explicit LocalHttpServer(std::optional<Tls> tls = std::nullopt) {
        if (tls) {
            // A client that hangs up mid-answer must not end the test process.
            std::signal(SIGPIPE, SIG_IGN);
            m_Tls = SSL_CTX_new(TLS_server_method());
            if (!m_Tls || SSL_CTX_use_certificate_chain_file(m_Tls, tls->certificate.c_str()) != 1 ||
                SSL_CTX_use_PrivateKey_file(m_Tls, tls->key.c_str(), SSL_FILETYPE_PEM) != 1)
                throw std::runtime_error("the test server cannot load " + tls->certificate);
        }
        m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, so servers running at once do not collide;
        // getsockname below reads back which one it was.
        addr.sin_port = 0;
        ::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_Listen, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_Port = ntohs(addr.sin_port);
        // Started last, because Serve uses the listening socket and the TLS context without a
        // lock.
        m_Thread = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        {
            // Set under the lock so that a held request cannot miss the wake-up between checking
            // m_Stop and going to sleep. The join must come before the socket and the context are
            // released, as the thread uses both.
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
        ::close(m_Listen);
        if (m_Tls) SSL_CTX_free(m_Tls);
    }

    uint16_t Port() const { return m_Port; }
    std::string Url(const std::string& path = "/config.json") const {
        return std::string(m_Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
    }

    // A 200 response with this JSON body.
    void Serve200(const std::string& body) {
        // The default arguments also clear any gap and filler left by an earlier Respond.
        Respond("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n\r\n" + body);
    }
    // The raw bytes of every answer; trickled one byte each `gap`, followed by `filler` bytes
    // (`fill` over and over, or 'x').
    void Respond(std::string raw, std::chrono::milliseconds gap = {}, uint64_t filler = 0, std::string fill = "") {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Response = std::move(raw);
        m_Gap = gap;
        m_Filler = filler;
        // Never left empty: Serve repeats it until a chunk is full, and an empty string would keep
        // that loop going for good.
        m_Fill = fill.empty() ? std::string("x") : std::move(fill);
    }
    // Held: a request waits, unanswered, until Release.
    void Hold() {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Held = true;
    }
    void Release() {
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_Held = false;
        }
        m_Changed.notify_all();
    }
    // Blocks until a request has come in and is being held.
    void WaitUntilHolding() {
        // Call it after Hold and before Release; without a hold m_Holding stays false and this
        // waits on.
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Holding; });
    }
    int Requests() const { return m_Requests.load(); }
    // Counts bytes the socket or TLS layer accepted, which the client may not have read yet.
    uint64_t BytesSent() const { return m_Sent.load(); }
    std::string LastRequest() {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_LastRequest;
    }

private:
    // One client's connection, plain or TLS.
    struct Connection {
        int fd = -1;
        SSL* ssl = nullptr;
        ~Connection() {
            if (ssl) {
                // The TLS goodbye needs the descriptor still open, and SSL_free does not close one
                // given by SSL_set_fd, hence the close below.
                SSL_shutdown(ssl);
                SSL_free(ssl);
            }
            if (fd >= 0) ::close(fd);
        }
        long Read(char* data, size_t size) {
            if (ssl) return SSL_read(ssl, data, static_cast<int>(size));
            return ::recv(fd, data, size, 0);
        }
        long Write(const char* data, size_t size) {
            if (ssl) return SSL_write(ssl, data, static_cast<int>(size));
            return ::send(fd, data, size, MSG_NOSIGNAL);
        }
    };

    bool Stopping() {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Stop;
    }

    bool WriteAll(Connection& c, const char* data, size_t size) {
        // One write may take only part of the data: 10 bytes accepted as 4 and then 6 go round
        // twice, and m_Sent grows by each part even if a later one fails.
        for (size_t sent = 0; sent < size;) {
            const long n = c.Write(data + sent, size - sent);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
            m_Sent += static_cast<uint64_t>(n);
        }
        return true;
    }

    void Serve() {
        while (!Stopping()) {
            pollfd p{m_Listen, POLLIN, 0};
            // Waits at most 20 ms at a time so that m_Stop is noticed even when no client comes.
            if (::poll(&p, 1, 20) <= 0) continue;
            Connection c;
            c.fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c.fd < 0) continue;
            // A client that stops talking must not keep the server from stopping.
            const timeval patience{5, 0};
            ::setsockopt(c.fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
            ::setsockopt(c.fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
            if (m_Tls) {
                c.ssl = SSL_new(m_Tls);
                SSL_set_fd(c.ssl, c.fd);
                if (SSL_accept(c.ssl) != 1) continue;
            }
            std::string request;
            char buffer[1024];
            // The whole text is searched again after each read, since the blank line may arrive
            // split over two of them.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const long n = c.Read(buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            if (request.find("\r\n\r\n") == std::string::npos) continue; // the client hung up first
            ++m_Requests;
            std::string response;
            std::chrono::milliseconds gap;
            uint64_t filler = 0;
            std::string fill;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_LastRequest = request;
                // The request is stored and the hold announced under one lock, so after
                // WaitUntilHolding, LastRequest gives the held request. The answer is copied only
                // after the wait, so a Respond made during the hold decides what this request
                // gets. Stopping ends the wait too.
                m_Holding = m_Held;
                m_Changed.notify_all();
                m_Changed.wait(lock, [this] { return !m_Held || m_Stop; });
                m_Holding = false;
                response = m_Response;
                gap = m_Gap;
                filler = m_Filler;
                fill = m_Fill;
            }
            if (gap.count() > 0) {
                for (size_t i = 0; i < response.size() && !Stopping(); ++i) {
                    if (!WriteAll(c, &response[i], 1)) break;
                    std::this_thread::sleep_for(gap);
                }
                // A trickled answer ends here; filler follows only when the gap is zero.
                continue;
            }
            if (!WriteAll(c, response.data(), response.size())) continue;
            // Holds whole repeats of the fill, so the pattern runs on unbroken from chunk to
            // chunk: "abc" gives 65538 bytes. A filler of 100000 with "x" goes out as 65536 and
            // then 34464.
            std::string chunk;
            while (chunk.size() < 64 * 1024) chunk += fill;
            for (uint64_t left = filler; left > 0 && !Stopping();) {
                const size_t n = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
                if (!WriteAll(c, chunk.data(), n)) break;
                left -= n;
            }
        }
    }

    SSL_CTX* m_Tls = nullptr;
    int m_Listen = -1;
    uint16_t m_Port = 0;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    // What a request gets until the first Respond or Serve200.
    std::string m_Response = "HTTP/1.0 404 Not Found\r\n\r\n";
    std::chrono::milliseconds m_Gap{0};
    uint64_t m_Filler = 0;
    std::string m_Fill = "x";
    std::string m_LastRequest;
    bool m_Held = false;
    bool m_Holding = false;
    bool m_Stop = false;
    std::atomic<int> m_Requests{0};
    std::atomic<uint64_t> m_Sent{0};
};
