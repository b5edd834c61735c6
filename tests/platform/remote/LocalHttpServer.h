/*
 * Lets a test play the web server for code that fetches over HTTP, with control over what is
 * answered and when. The test's thread sets the response and the hold, while a worker thread
 * accepts connections and handles them one at a time. The two share their state under one mutex
 * and signal each other through one condition variable: the worker announces that a request has
 * arrived, and the test lets it go on. To catch a request in flight, call Hold before it is sent,
 * then WaitUntilHolding, then Release.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// A one-thread HTTP server on 127.0.0.1 for the tests: it answers every request with the
// bytes it is given, and while held, waits before answering until released (or for good).
class LocalHttpServer {
public:
    LocalHttpServer() {
        m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for a free port; getsockname then tells which one it gave.
        addr.sin_port = 0;
        ::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_Listen, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_Port = ntohs(addr.sin_port);
        // Started last, because Serve uses the listening socket. Connections made before its first
        // poll wait in the listen queue.
        m_Thread = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        // Wakes a worker that is holding a request. The join must come before the close, so that
        // Serve is never left polling a closed descriptor.
        m_Changed.notify_all();
        m_Thread.join();
        ::close(m_Listen);
    }

    uint16_t Port() const { return m_Port; }
    std::string Url(const std::string& path = "/config.json") const {
        return "http://127.0.0.1:" + std::to_string(m_Port) + path;
    }

    // A 200 response with this JSON body.
    void Serve200(const std::string& body) {
        Respond("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n\r\n" + body);
    }
    // Takes the complete response, status line and headers included, and sends it unaltered. A
    // request already held gets the new bytes too, as the response is copied only after the hold
    // ends.
    void Respond(std::string raw) {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Response = std::move(raw);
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
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Without an earlier Hold nothing sets m_Holding, and this would wait forever.
        m_Changed.wait(lock, [this] { return m_Holding; });
    }
    int Requests() const { return m_Requests.load(); }
    std::string LastRequest() {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_LastRequest;
    }

private:
    void Serve() {
        for (;;) {
            {
                const std::lock_guard<std::mutex> lock(m_Mutex);
                if (m_Stop) return;
            }
            pollfd p{m_Listen, POLLIN, 0};
            // The 20 ms limit brings the loop back to check m_Stop when no client connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int client = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string request;
            char buffer[1024];
            // A blank line ends the headers and so the request; a body is not waited for. The text
            // may arrive in several pieces, so the search covers all that was gathered.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            // Counted before the hold, so a request still waiting for its answer is already
            // included.
            ++m_Requests;
            std::string response;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_LastRequest = request;
                m_Holding = m_Held;
                m_Changed.notify_all();
                // Passes straight through when nothing is held. Stopping also ends the wait, or
                // the destructor's join would never return.
                m_Changed.wait(lock, [this] { return !m_Held || m_Stop; });
                m_Holding = false;
                response = m_Response;
            }
            size_t sent = 0;
            while (sent < response.size()) {
                // One send may take only part of the response, hence the loop. MSG_NOSIGNAL turns
                // a client that has hung up into an error return instead of a SIGPIPE that would
                // end the test program.
                const ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            ::close(client);
        }
    }

    int m_Listen = -1;
    uint16_t m_Port = 0;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::string m_Response = "HTTP/1.0 404 Not Found\r\n\r\n";
    std::string m_LastRequest;
    bool m_Held = false;
    // True while a request is actually waiting, whereas m_Held only says that the next one should.
    bool m_Holding = false;
    bool m_Stop = false;
    std::atomic<int> m_Requests{0};
};
