#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for download tests: one thread accepts connections on a
// free port, reads each request (headers and a Content-Length body), records it and writes the
// response the test's handler returns, then closes the connection. A handler may instead hold
// the connection open until the server stops (a stalled server). Every wait is bounded.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RecordedHttpRequest
{
    std::string method;
    std::string target;
    // Header names as sent; a repeated name keeps every value, in order.
    std::multimap<std::string, std::string> headers;
    std::string body;

    // The values of a header (name compared without case), in order.
    std::vector<std::string> HeaderValues(const std::string& name) const;
};

class RecordingHttpServer
{
public:
    // The raw response bytes for a request; kStall holds the connection open instead, and
    // StallAfter(bytes) sends those bytes first.
    typedef std::function<std::string(const RecordedHttpRequest&)> Handler;
    static const std::string kStall;
    static std::string StallAfter(const std::string& sentFirst) { return kStall + sentFirst; }

    explicit RecordingHttpServer(Handler handler);
    ~RecordingHttpServer();
    RecordingHttpServer(const RecordingHttpServer&) = delete;
    RecordingHttpServer& operator=(const RecordingHttpServer&) = delete;

    // "http://127.0.0.1:<port><path>".
    std::string Url(const std::string& path) const;
    int Port() const { return m_Port; }
    std::vector<RecordedHttpRequest> Requests() const;
    // Waits until count requests have been read (their response is then being written or held);
    // false when that takes longer than the server's read time-out.
    bool WaitForRequests(size_t count) const;

    // A complete response: status line, the headers, Content-Length and the body.
    static std::string Response(int status, const std::string& reason, const std::string& body,
                                const std::vector<std::string>& headers = {});

private:
    void Serve();
    void Answer(int connection);

    Handler m_Handler;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_RequestRecorded;
    std::vector<RecordedHttpRequest> m_Requests;
    std::thread m_Thread;
};
