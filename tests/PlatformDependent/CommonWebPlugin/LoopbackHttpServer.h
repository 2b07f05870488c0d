#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for the web stream tests, and the client that plays the
// download thread. The server answers GET requests for the resources it was given, writing each
// body in pieces of random size (seeded) with short pauses, so that the reader sees data arrive
// in uneven chunks. It is bounded: it serves at most maxRequests requests, gives every
// connection a few seconds, and stops when destroyed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer
{
public:
    typedef std::vector<uint8_t> Body;

    // maxPiece: the largest piece written at once (pieces are 1 to maxPiece bytes).
    LoopbackHttpServer(std::map<std::string, Body> resources, int maxRequests, uint32_t seed, size_t maxPiece = 70000);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool IsListening() const { return m_Listener >= 0; }
    // "http://127.0.0.1:<port>" + path.
    std::string URL(const std::string& path) const;
    // Requests accepted so far.
    int RequestsServed() const { return m_Served.load(); }

private:
    void Serve();
    void Answer(int connection);

    std::map<std::string, Body> m_Resources;
    int m_MaxRequests;
    uint32_t m_Seed;
    size_t m_MaxPiece;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop { false };
    std::atomic<int> m_Served { 0 };
    std::thread m_Thread;
};

// Fetches url ("http://127.0.0.1:<port>/<path>") and hands each received piece of the body to
// onPiece(bytes, length, false), then calls onPiece(nullptr, 0, true) once the whole body (its
// Content-Length) has arrived. False when the request fails or takes longer than timeoutSeconds;
// the final call is made either way, so that a stream fed by it always learns the end.
bool FetchLoopback(const std::string& url, const std::function<void(const uint8_t*, size_t, bool)>& onPiece, double timeoutSeconds = 20.0);
