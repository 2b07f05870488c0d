/*
 * Runs a small HTTP server on the loopback interface for tests. One thread takes a connection,
 * reads one request, records it, sends what the handler returns and closes, so a slow or stalled
 * exchange holds up later clients. Its socket waits are cut into short polls, which let it notice
 * the stop flag soon. Tests read the recorded requests from their own threads under a lock, while
 * the handler runs on the server thread.
 */
#include "tests/Support/RecordingHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// A handler puts this in front of a response to have the rest sent and the connection then held
// open. The leading control byte keeps it apart from a normal response, which starts with "HTTP/".
const std::string RecordingHttpServer::kStall = "\x01stall";

namespace
{
// Longest a read of one request may wait for its next bytes.
const int kReadTimeoutMilliseconds = 5000;
// How often the accept loop looks at the stop flag.
const int kPollMilliseconds = 20;

// Reads until the predicate holds on what arrived, the peer closes, or the time runs out.
bool ReadUntil(int connection, std::string& buffer, const std::function<bool(const std::string&)>& complete, const std::atomic<bool>& stop)
{
    // One deadline covers the whole read; bytes that arrive do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMilliseconds);
    while (!complete(buffer))
    {
        if (stop.load() || std::chrono::steady_clock::now() > deadline)
            return false;
        pollfd entry {connection, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the checks of the flag and the deadline.
        if (poll(&entry, 1, kPollMilliseconds) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = recv(connection, chunk, sizeof(chunk), 0);
        if (got <= 0)
            return false;
        // A chunk can run past the part waited for, so body bytes may already be in the buffer
        // when the headers are complete.
        buffer.append(chunk, static_cast<size_t>(got));
    }
    return true;
}

std::string Trim(const std::string& text)
{
    size_t start = 0;
    size_t end = text.size();
    while (start < end && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return text.substr(start, end - start);
}
}

std::vector<std::string> RecordedHttpRequest::HeaderValues(const std::string& name) const
{
    std::vector<std::string> values;
    // Header names are case-insensitive in HTTP, so "content-length" matches "Content-Length".
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            values.push_back(value);
    return values;
}

RecordingHttpServer::RecordingHttpServer(Handler handler) : m_Handler(std::move(handler))
{
    m_Listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below, so servers can
    // run side by side.
    address.sin_port = 0;
    if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Listener, 16) != 0)
        std::abort();
    socklen_t length = sizeof(address);
    getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    // Started last, once the listener and port are set.
    m_Thread = std::thread([this] { Serve(); });
}

RecordingHttpServer::~RecordingHttpServer()
{
    m_Stop.store(true);
    // The thread uses the listener until it ends, so the socket is closed after the join. A
    // handler that is still running delays this.
    m_Thread.join();
    close(m_Listener);
}

std::string RecordingHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::vector<RecordedHttpRequest> RecordingHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests;
}

bool RecordingHttpServer::WaitForRequests(size_t count) const
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // The condition is checked before waiting, so requests recorded earlier count too. The result
    // is false when the time runs out first.
    return m_RequestRecorded.wait_for(lock, std::chrono::milliseconds(kReadTimeoutMilliseconds),
                                      [&] { return m_Requests.size() >= count; });
}

std::string RecordingHttpServer::Response(int status, const std::string& reason, const std::string& body, const std::vector<std::string>& headers)
{
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const std::string& header : headers)
        response += header + "\r\n";
    // The length comes from the body, 2 for "ok". The given header lines must not carry their own
    // line ends, since an empty line would end the headers early.
    response += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return response;
}

void RecordingHttpServer::Serve()
{
    while (!m_Stop.load())
    {
        pollfd entry {m_Listener, POLLIN, 0};
        if (poll(&entry, 1, kPollMilliseconds) <= 0)
            continue;
        const int connection = accept(m_Listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        Answer(connection);
        close(connection);
    }
}

void RecordingHttpServer::Answer(int connection)
{
    std::string buffer;
    // A request whose headers never complete is neither recorded nor answered.
    if (!ReadUntil(connection, buffer, [](const std::string& b) { return b.find("\r\n\r\n") != std::string::npos; }, m_Stop))
        return;
    const size_t headerEnd = buffer.find("\r\n\r\n");
    RecordedHttpRequest request;
    size_t lineStart = 0;
    bool first = true;
    while (lineStart < headerEnd)
    {
        // Always found, because the last header line ends at headerEnd itself; the next start is
        // then past headerEnd and the loop stops.
        size_t lineEnd = buffer.find("\r\n", lineStart);
        const std::string line = buffer.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first)
        {
            first = false;
            const size_t space = line.find(' ');
            request.method = line.substr(0, space);
            // In "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 10 - 3 - 1
            // = 6 characters from position 4.
            request.target = line.substr(space + 1, line.find(' ', space + 1) - space - 1);
            continue;
        }
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    const std::vector<std::string> lengths = request.HeaderValues("Content-Length");
    const size_t bodyLength = lengths.empty() ? 0 : static_cast<size_t>(std::strtoul(lengths.front().c_str(), nullptr, 10));
    const size_t bodyStart = headerEnd + 4;
    // The result is ignored on purpose: a body cut short is recorded with the bytes that came, and
    // substr drops any beyond the stated length.
    ReadUntil(connection, buffer, [&](const std::string& b) { return b.size() >= bodyStart + bodyLength; }, m_Stop);
    request.body = buffer.substr(bodyStart, bodyLength);
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Recorded before the handler runs, so WaitForRequests can return while the response is
        // still to be sent.
        m_Requests.push_back(request);
    }
    m_RequestRecorded.notify_all();
    std::string response = m_Handler(request);
    const bool stall = response.compare(0, kStall.size(), kStall) == 0;
    if (stall)
        response.erase(0, kStall.size());
    size_t sent = 0;
    while (sent < response.size())
    {
        // A client that has hung up gives an error here; without MSG_NOSIGNAL, SIGPIPE could end
        // the test process. One call may send just part of the data, hence the offset.
        const ssize_t wrote = send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return;
        sent += static_cast<size_t>(wrote);
    }
    if (stall)
    {
        while (!m_Stop.load())
        {
            // Until the server stops or the client goes away.
            pollfd entry {connection, POLLIN, 0};
            if (poll(&entry, 1, kPollMilliseconds) > 0)
            {
                char chunk[256];
                // Bytes sent during a stall are thrown away; 0 or an error means the client has
                // gone.
                if (recv(connection, chunk, sizeof(chunk), 0) <= 0)
                    return;
            }
        }
    }
}
