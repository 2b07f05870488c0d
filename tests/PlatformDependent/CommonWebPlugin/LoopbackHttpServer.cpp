/*
 * Provides both ends of a local download for the stream tests. The server binds a port chosen by
 * the system and runs one thread that accepts a connection, reads the request head, sends the body
 * in random pieces and closes. FetchLoopback is the client: it strips the response head, passes
 * body bytes to a callback and signals the end whatever happened. The atomics for stopping and
 * counting are shared between the server's thread and its owner; the other members are set before
 * the thread starts.
 */
#include "tests/PlatformDependent/CommonWebPlugin/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

namespace
{
    // Limits a single blocking receive or send, not the whole connection.
    const int kConnectionSeconds = 10;

    void SetTimeouts(int socket, int seconds)
    {
        timeval timeout {};
        timeout.tv_sec = seconds;
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    }

    // send may take fewer bytes than offered, so the loop goes on from where it stopped.
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE could
    // end the test process.
    bool SendAll(int socket, const uint8_t* bytes, size_t length)
    {
        while (length != 0)
        {
            const ssize_t sent = send(socket, bytes, length, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes += sent;
            length -= size_t(sent);
        }
        return true;
    }
}

// A maxPiece of 0 becomes 1 because Answer takes a remainder by it. If any socket step fails,
// m_Listener stays or becomes -1 and no thread is started, which IsListening reports.
LoopbackHttpServer::LoopbackHttpServer(std::map<std::string, Body> resources, int maxRequests, uint32_t seed, size_t maxPiece)
    : m_Resources(std::move(resources)), m_MaxRequests(maxRequests), m_Seed(seed), m_MaxPiece(maxPiece == 0 ? 1 : maxPiece)
{
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Listener < 0)
        return;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back which one, for URL.
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Listener, 8) != 0 ||
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    {
        close(m_Listener);
        m_Listener = -1;
        return;
    }
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread([this] { Serve(); });
}

// The order matters: the thread polls m_Listener, so the socket may be closed just after the join.
LoopbackHttpServer::~LoopbackHttpServer()
{
    m_Stop.store(true);
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Listener >= 0)
        close(m_Listener);
}

std::string LoopbackHttpServer::URL(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

void LoopbackHttpServer::Serve()
{
    while (!m_Stop.load() && m_Served.load() < m_MaxRequests)
    {
        pollfd waiting { m_Listener, POLLIN, 0 };
        // The 50 ms limit makes an idle thread look at m_Stop regularly; a plain blocking accept
        // could hold up the destructor.
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Counted when accepted, so that a client that has its answer sees its request counted.
        m_Served.fetch_add(1);
        SetTimeouts(connection, kConnectionSeconds);
        Answer(connection);
        close(connection);
    }
}

void LoopbackHttpServer::Answer(int connection)
{
    std::string request;
    char buffer[1024];
    // The head can arrive in several pieces, so reading goes on to the blank line. The size bound
    // keeps a client that never sends one from growing the string without end.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192)
    {
        const ssize_t received = recv(connection, buffer, sizeof(buffer), 0);
        if (received <= 0)
            return;
        request.append(buffer, size_t(received));
    }
    // "GET <path> HTTP/1.x"
    const size_t pathStart = request.find(' ');
    // In "GET /a HTTP/1.0" the spaces are at 3 and 6, giving the path "/a". Without a second space
    // the path is empty.
    const size_t pathEnd = pathStart == std::string::npos ? std::string::npos : request.find(' ', pathStart + 1);
    const std::string path = pathEnd == std::string::npos ? std::string() : request.substr(pathStart + 1, pathEnd - pathStart - 1);
    const auto found = m_Resources.find(path);
    if (request.compare(0, 4, "GET ") != 0 || found == m_Resources.end())
    {
        const std::string answer = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        SendAll(connection, reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
        return;
    }

    const Body& body = found->second;
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    // Without this the system may join small writes into larger segments, and the reader would see
    // fewer separate chunks.
    const int noDelay = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    if (!SendAll(connection, reinterpret_cast<const uint8_t*>(head.data()), head.size()))
        return;
    // m_Served already includes this request, so the first one uses m_Seed + 7919. Later requests
    // get other splits, while the same seed and request number repeat the same sizes.
    std::mt19937 random(m_Seed + uint32_t(m_Served.load()) * 7919u);
    size_t position = 0;
    while (position < body.size() && !m_Stop.load())
    {
        size_t piece = 1 + random() % m_MaxPiece;
        if (piece > body.size() - position)
            piece = body.size() - position;
        if (!SendAll(connection, body.data() + position, piece))
            return;
        position += piece;
        // An occasional pause lets the reader see the pieces apart.
        if (random() % 8 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

bool FetchLoopback(const std::string& url, const std::function<void(const uint8_t*, size_t, bool)>& onPiece, double timeoutSeconds)
{
    // The destructor makes the closing callback on each return path, including the early ones
    // below, and after the result has been computed.
    struct EndGuard
    {
        const std::function<void(const uint8_t*, size_t, bool)>& onPiece;
        ~EndGuard() { onPiece(nullptr, 0, true); }
    } end { onPiece };

    const std::string prefix = "http://127.0.0.1:";
    if (url.compare(0, prefix.size(), prefix) != 0)
        return false;
    // Without a slash, slash is npos and the length passed to substr is huge, but substr stops at
    // the end of the string, so the port is still read.
    const size_t slash = url.find('/', prefix.size());
    const int port = std::atoi(url.substr(prefix.size(), slash - prefix.size()).c_str());
    const std::string path = slash == std::string::npos ? "/" : url.substr(slash);

    const int connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return false;
    // A timeout of zero would mean waiting without limit; adding 1 avoids that for fractions such
    // as 0.5.
    SetTimeouts(connection, int(timeoutSeconds) + 1);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool ok = connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    ok = ok && SendAll(connection, reinterpret_cast<const uint8_t*>(request.data()), request.size());

    std::string head;
    std::vector<uint8_t> buffer(65536);
    size_t expected = 0;
    size_t delivered = 0;
    bool inBody = false;
    while (ok && std::chrono::steady_clock::now() < deadline)
    {
        const ssize_t received = recv(connection, buffer.data(), buffer.size(), 0);
        if (received <= 0)
            break;
        const uint8_t* bytes = buffer.data();
        size_t length = size_t(received);
        if (!inBody)
        {
            head.append(reinterpret_cast<const char*>(bytes), length);
            const size_t headEnd = head.find("\r\n\r\n");
            if (headEnd == std::string::npos)
                continue;
            if (head.compare(0, 12, "HTTP/1.0 200") != 0)
            {
                ok = false;
                break;
            }
            const size_t lengthField = head.find("Content-Length: ");
            // 16 is the length of "Content-Length: ". Without the field the body counts as empty.
            expected = lengthField == std::string::npos ? 0 : size_t(std::strtoull(head.c_str() + lengthField + 16, nullptr, 10));
            inBody = true;
            const size_t bodyStart = headEnd + 4;
            const size_t alreadyInHead = head.size() - bodyStart;
            // The blank line was completed by this piece, so the body bytes already received are
            // its tail. With 50 bytes held, 100 received and the body starting at 114, 150 - 114 =
            // 36 bytes are body and begin at offset 64 of the buffer.
            bytes = bytes + (length - alreadyInHead);
            length = alreadyInHead;
        }
        if (length != 0)
        {
            onPiece(bytes, length, false);
            delivered += length;
        }
        // Tested after the head as well, so an empty body ends the loop without another receive.
        if (delivered >= expected)
            break;
    }
    close(connection);
    return ok && inBody && delivered == expected;
}
