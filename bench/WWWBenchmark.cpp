// A 64 MiB download over loopback through the engine's WWW (libcurl, the connection delegate's
// growing buffer), with and without a Content-Length, against a raw socket that reads the same
// response bytes from the same server into a fresh buffer, side by side in one run. Prints the
// wall times, the ratio of each download to the raw read (goal: at most 1.5x) and how many times
// the body's bytes were copied into the download's buffer: once for the append, plus every byte a
// growth of the buffer copied (GetWWWBufferCopyCounts; goal: at most 2 copies).
#include "Runtime/Network/WWW.h"
#include "bench/SideBySideCases.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
const size_t kBodySize = 64u << 20;

// Serves every connection the same response: the head (with or without a length, chosen by the
// request's path) and the 64 MiB body, then closes.
class BodyServer
{
public:
    BodyServer() : m_Body(kBodySize)
    {
        for (size_t i = 0; i < m_Body.size(); ++i)
            m_Body[i] = static_cast<char>('a' + (i * 31 + (i >> 10)) % 26);
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        listen(m_Listener, 8);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~BodyServer()
    {
        m_Stop = true;
        shutdown(m_Listener, SHUT_RDWR);
        close(m_Listener);
        m_Thread.join();
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }
    int Port() const { return m_Port; }
    const std::vector<char>& Body() const { return m_Body; }

private:
    void Serve()
    {
        while (!m_Stop)
        {
            const int connection = accept(m_Listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(got));
            }
            const bool withLength = request.find("GET /length ") != std::string::npos;
            std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
            if (withLength)
                head += "Content-Length: " + std::to_string(m_Body.size()) + "\r\n";
            head += "\r\n";
            SendAll(connection, head.data(), head.size());
            SendAll(connection, m_Body.data(), m_Body.size());
            shutdown(connection, SHUT_WR);
            close(connection);
        }
    }
    static void SendAll(int connection, const char* data, size_t size)
    {
        while (size > 0)
        {
            const ssize_t sent = send(connection, data, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            data += sent;
            size -= static_cast<size_t>(sent);
        }
    }

    std::vector<char> m_Body;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

BodyServer& Server()
{
    static BodyServer server;
    return server;
}

std::map<std::string, double> s_Copies;

void Download(benchmark::State& state, const char* path)
{
    const std::string url = Server().Url(path);
    for (auto _ : state)
    {
        const WWWBufferCopyCounts before = GetWWWBufferCopyCounts();
        WWW* www = CreateWWW(url.c_str(), nullptr, -1, {}, false, 0, 0);
        www->Retain();
        while (!www->IsDone())
            std::this_thread::yield();
        if (!www->GetError().empty() || www->GetSize() != kBodySize || std::memcmp(www->GetData(), Server().Body().data(), 64) != 0)
            state.SkipWithError("the download did not deliver the body");
        www->Release();
        const WWWBufferCopyCounts after = GetWWWBufferCopyCounts();
        s_Copies[path] = static_cast<double>(after.appended - before.appended + after.movedByGrowth - before.movedByGrowth) / static_cast<double>(kBodySize);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

void BM_WWWWithLength(benchmark::State& state)
{
    Download(state, "/length");
}

void BM_WWWWithoutLength(benchmark::State& state)
{
    Download(state, "/nolength");
}

// The raw read gets a fresh buffer each time, as a download does: both pay for its pages.
void BM_RawSocketRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unique_ptr<char[]> buffer(new char[kBodySize + 4096]);
        const size_t capacity = kBodySize + 4096;
        const int connection = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(Server().Port()));
        if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        {
            state.SkipWithError("no connection");
            close(connection);
            break;
        }
        const char request[] = "GET /length HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        send(connection, request, sizeof(request) - 1, MSG_NOSIGNAL);
        size_t received = 0;
        while (received < capacity)
        {
            const ssize_t got = recv(connection, buffer.get() + received, capacity - received, 0);
            if (got <= 0)
                break;
            received += static_cast<size_t>(got);
        }
        close(connection);
        if (received < kBodySize)
            state.SkipWithError("the raw read ended early");
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}
}

BENCHMARK(BM_RawSocketRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_WWWWithLength)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_WWWWithoutLength)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Server();
    // The reference table, then the three in the same alternating rounds (bench/SideBySideCases.h),
    // each download against the raw read on wall time, its copies of the body counted per round.
    SideBySide::RunReferenceTable();
    using SideBySide::Case;
    const Case raw {"raw socket read", &BM_RawSocketRead, {}, true};
    const struct
    {
        Case download;
        const char* path;
    } downloads[] = {{{"WWW with Content-Length", &BM_WWWWithLength, {}, true}, "/length"},
                     {{"WWW without Content-Length", &BM_WWWWithoutLength, {}, true}, "/nolength"}};
    constexpr double kBlockSeconds = 0.2;
    std::vector<std::function<SideBySide::Figures()>> sides = {SideBySide::CaseSide(raw, kBlockSeconds)};
    for (const auto& side : downloads)
        sides.push_back([timed = SideBySide::CaseSide(side.download, kBlockSeconds), path = side.path] {
            SideBySide::Figures figures = timed();
            figures.push_back(s_Copies[path]);   // the block's last download's copies of the body
            return figures;
        });
    const SideBySide::Rounds rounds = SideBySide::MeasureSides(SideBySide::kCaseRounds, sides);
    std::printf("\n64 MiB over loopback, side by side (wall time, median of the rounds' ratios [97%% interval]):\n");
    for (size_t i = 0; i < 2; ++i)
    {
        const std::string what = std::string(downloads[i].download.label) + " against the raw read";
        SideBySide::Print(what.c_str(), SideBySide::Compare(rounds, i + 1, 0, SideBySide::kCaseReal), SideBySide::Goal::kAtMost, 1.5,
                          downloads[i].download.label.c_str(), raw.label.c_str(), "ms", 1e6);
        const std::string copies = std::string(downloads[i].download.label) + ", copies of the body";
        SideBySide::PrintCount(copies.c_str(), rounds.Of(i + 1, 2), 2.0, "copies");
    }
    benchmark::Shutdown();
    return 0;
}
