// The libcurl download back end against a server on the loopback interface that the tests start.
#include "Runtime/Network/WWW.h"

#include "tests/Support/RecordingHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Bound of every wait for a download.
const auto kDownloadTimeout = std::chrono::seconds(10);

// Owns one reference, as a script's WWW object does.
struct Download
{
    Download(const std::string& url, const std::string* body = nullptr, const WWWHeaders& headers = {})
    {
        www = CreateWWW(url.c_str(), body != nullptr ? reinterpret_cast<const uint8_t*>(body->data()) : nullptr,
                        body != nullptr ? static_cast<int>(body->size()) : -1, headers, false, 0, 0);
        www->Retain();
    }
    ~Download()
    {
        if (www != nullptr)
            www->Release();
    }

    // True when the download finished in time.
    bool Wait() const
    {
        const auto deadline = std::chrono::steady_clock::now() + kDownloadTimeout;
        while (!www->IsDone())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()); }

    WWW* www = nullptr;
};

std::string FreePortUrl()
{
    // A port that was just free: the server that held it is gone.
    std::string url;
    {
        RecordingHttpServer server([](const RecordedHttpRequest&) { return std::string(); });
        url = server.Url("/gone");
    }
    return url;
}
}

TEST(WWWTest, Get_DeliversBodyAndTheFinalResponsesHeaders)
{
    RecordingHttpServer server([&](const RecordedHttpRequest& request) {
        if (request.target == "/moved")
            return RecordingHttpServer::Response(302, "Found", "", {"Location: /data", "X-Redirect: yes"});
        return RecordingHttpServer::Response(200, "OK", std::string("a\0b", 3), {"Content-Type: text/plain", "X-Empty:"});
    });
    Download download(server.Url("/moved"));
    ASSERT_TRUE(download.Wait());
    EXPECT_EQ(download.www->GetError(), "");
    EXPECT_EQ(download.Bytes(), std::string("a\0b", 3));
    // The redirect's own headers are not kept; the status line is not a header.
    EXPECT_EQ(download.www->GetResponseHeaders(), "Content-Type: text/plain\nX-Empty: \nContent-Length: 3\nConnection: close\n");
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].method, "GET");
    EXPECT_EQ(server.Requests()[1].target, "/data");
}

TEST(WWWTest, StatusOtherThan200_IsAnErrorWithoutBody)
{
    struct Case
    {
        const char* name;
        int status;
        const char* reason;
        const char* error;
    };
    const Case cases[] = {
        {"not found", 404, "Not Found", "404 Not Found"},
        {"no content is no success", 204, "No Content", "204 No Content"},
        {"server error", 500, "Internal Server Error", "500 Internal Server Error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingHttpServer server([&](const RecordedHttpRequest&) {
            return RecordingHttpServer::Response(c.status, c.reason, c.status == 204 ? "" : "error page");
        });
        Download download(server.Url("/x"));
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ(download.www->GetError(), c.error);
        EXPECT_EQ(download.www->GetSize(), 0u);
    }
}

TEST(WWWTest, PostSendsBodyLengthAndHeaders_GetSendsNoExtraHeaders)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", "done"); });
    const WWWHeaders headers = {{"X-A", "2"}, {"X-B", "three"}};
    const std::string body = "name=value";
    const std::string empty;
    {
        Download post(server.Url("/post"), &body, headers);
        ASSERT_TRUE(post.Wait());
        Download get(server.Url("/get"), nullptr, headers);
        ASSERT_TRUE(get.Wait());
        // A POST with an empty body is sent as a GET.
        Download emptyPost(server.Url("/empty"), &empty, headers);
        ASSERT_TRUE(emptyPost.Wait());
    }
    const std::vector<RecordedHttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].HeaderValues("Content-Length"), std::vector<std::string>{"10"});
    EXPECT_EQ(requests[0].HeaderValues("X-A"), std::vector<std::string>{"2"});
    EXPECT_EQ(requests[0].HeaderValues("X-B"), std::vector<std::string>{"three"});
    EXPECT_TRUE(requests[0].HeaderValues("Expect").empty());
    for (size_t i : {1u, 2u})
    {
        SCOPED_TRACE(requests[i].target);
        EXPECT_EQ(requests[i].method, "GET");
        EXPECT_TRUE(requests[i].HeaderValues("X-A").empty());
        EXPECT_TRUE(requests[i].body.empty());
    }
}

// A script's header text cannot end its line and start a header of its own.
TEST(WWWTest, HeaderWithALineBreakIsNotSent)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", ""); });
    const WWWHeaders headers = {{"X-Good", "1"}, {"X-Bad", "1\r\nX-Injected: yes"}, {"X-Bad\nName", "2"}};
    const std::string body = "b";
    {
        Download post(server.Url("/"), &body, headers);
        ASSERT_TRUE(post.Wait());
        EXPECT_EQ(post.www->GetError(), "");
    }
    ASSERT_EQ(server.Requests().size(), 1u);
    const RecordedHttpRequest request = server.Requests()[0];
    EXPECT_EQ(request.HeaderValues("X-Good"), std::vector<std::string>{"1"});
    EXPECT_TRUE(request.HeaderValues("X-Bad").empty());
    EXPECT_TRUE(request.HeaderValues("X-Injected").empty());
}

TEST(WWWTest, ConnectionFailure_FinishesWithTheTransportsError)
{
    Download download(FreePortUrl());
    ASSERT_TRUE(download.Wait());
    EXPECT_NE(download.www->GetError(), "");
    EXPECT_EQ(download.www->GetSize(), 0u);
}

TEST(WWWTest, OnlyHttpAndHttps)
{
    Download download("file:///etc/hostname");
    ASSERT_TRUE(download.Wait());
    EXPECT_NE(download.www->GetError(), "");
    EXPECT_EQ(download.www->GetSize(), 0u);
}

TEST(WWWTest, CancelStopsAStalledTransfer_ReleaseOfARunningOneReturns)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::kStall; });
    {
        Download download(server.Url("/stall"));
        // The request has reached the server, which now holds the connection: the transfer runs.
        ASSERT_TRUE(server.WaitForRequests(1));
        EXPECT_FALSE(download.www->IsDone());
        download.www->Cancel();
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ(download.www->GetError(), "The download was cancelled");
    }
    // The last reference goes while the transfer runs: it is stopped and joined.
    const auto start = std::chrono::steady_clock::now();
    {
        Download download(server.Url("/stall"));
        ASSERT_TRUE(server.WaitForRequests(2));
        EXPECT_FALSE(download.www->IsDone());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, kDownloadTimeout);
}

// Sets the stall window for the scope.
struct StallWindow
{
    explicit StallWindow(long seconds) : previous(GetWWWStallSeconds()) { SetWWWStallSeconds(seconds); }
    ~StallWindow() { SetWWWStallSeconds(previous); }
    long previous;
};

TEST(WWWTest, StallWindowIsThirtySecondsUnlessSetAndAtLeastOne)
{
    EXPECT_EQ(GetWWWStallSeconds(), 30);
    struct Case
    {
        long set;
        long used;
    };
    for (const Case& c : {Case{5, 5}, Case{1, 1}, Case{0, 1}, Case{-3, 1}})
    {
        SCOPED_TRACE(c.set);
        StallWindow window(c.set);
        EXPECT_EQ(GetWWWStallSeconds(), c.used);
    }
    EXPECT_EQ(GetWWWStallSeconds(), 30);
}

// A server that accepts the request and then goes silent: the download ends once the stall window
// has passed, with the error (and the bytes) the same server gives when it closes the connection
// at that point instead. Every case stalls at once, so the test takes one window.
TEST(WWWTest, AStalledTransferEndsAfterTheStallWindowAsIfTheServerHadCutIt)
{
    StallWindow window(1);
    struct Case
    {
        const char* name;
        std::string sent;      // what the server sends before it stalls or closes
    };
    const Case cases[] = {
        {"nothing at all", ""},
        {"the headers of a body of known length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"},
        {"the headers of a chunked body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"},
        {"one byte of a body of known length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\na"},
    };
    std::vector<std::unique_ptr<RecordingHttpServer>> servers;
    std::vector<std::unique_ptr<Download>> stalled;
    std::vector<std::unique_ptr<Download>> cut;
    for (const Case& c : cases)
    {
        const std::string sent = c.sent;
        servers.push_back(std::make_unique<RecordingHttpServer>([sent](const RecordedHttpRequest& request) {
            return request.target == "/stall" ? RecordingHttpServer::StallAfter(sent) : sent;
        }));
        stalled.push_back(std::make_unique<Download>(servers.back()->Url("/stall")));
    }
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(stalled[i]->Wait()) << "still running after the stall window";
        // The same server, closing where it stalled before (each server answers one at a time).
        Download closed(servers[i]->Url("/cut"));
        ASSERT_TRUE(closed.Wait());
        EXPECT_NE(closed.www->GetError(), "");
        EXPECT_EQ(stalled[i]->www->GetError(), closed.www->GetError());
        EXPECT_EQ(stalled[i]->Bytes(), closed.Bytes());
    }
}

TEST(WWWTest, RetainAndReleaseCount)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", "x"); });
    Download download(server.Url("/"));
    // A waiting coroutine's reference outlives the script's.
    download.www->Retain();
    WWW* shared = download.www;
    download.www->Release();
    ASSERT_TRUE(download.Wait());
    EXPECT_EQ(shared->GetUrl(), server.Url("/"));
}

// A user name and password before the host are not part of the request line: they answer the
// server's basic authentication.
TEST(WWWTest, CredentialsInTheUrlBecomeBasicAuthentication)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", "in"); });
    const std::string url = "http://user:secret@127.0.0.1:" + std::to_string(server.Port()) + "/private";
    {
        Download download(url);
        ASSERT_TRUE(download.Wait());
        EXPECT_EQ(download.www->GetError(), "");
    }
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/private");
    // "user:secret" in base64.
    EXPECT_EQ(server.Requests()[0].HeaderValues("Authorization"), std::vector<std::string>{"Basic dXNlcjpzZWNyZXQ="});
}
