// The download slots of this player's back end (iPhoneWWW over libcurl) against loopback
// servers the tests start: status texts, credentials in the URL, the request's shape, progress,
// time left and expected size, the web stream of streamed containers, cancelling, a buffer that
// cannot grow, and the coroutines' wait.
#include "Runtime/Network/WWW.h"

#include "PlatformDependent/CommonWebPlugin/MirelWebStream.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManualClock.h"
#include "tests/Support/RecordingHttpServer.h"
#include "tools/containerwriter/ContainerWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
const auto kTimeout = std::chrono::seconds(10);

// Waits, bounded, until the condition holds.
template <class Condition>
bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// One reference, as a script's WWW object holds.
struct Request
{
    explicit Request(const std::string& url, const std::string* body = nullptr, const WWWHeaders& headers = {})
    {
        www = CreateWWW(url.c_str(), body != nullptr ? reinterpret_cast<const uint8_t*>(body->data()) : nullptr,
                        body != nullptr ? static_cast<int>(body->size()) : -1, headers, false, 0, 0);
        www->Retain();
    }
    ~Request() { www->Release(); }
    bool Wait() const { return WaitFor([this] { return www->IsDone(); }); }
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()); }
    WWW* www;
};

// A response without a length: the body ends when the server closes the connection.
std::string CloseDelimited(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
}

std::string AsText(const ContainerWriter::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

ContainerWriter::Bytes SmallContainer(uint32_t streamVersion = 3)
{
    ContainerWriter::Options options;
    options.compressed = false;
    options.streamVersion = streamVersion;
    return ContainerWriter::WriteContainer({{"one", ContainerWriter::Bytes(3000, 7)}, {"two", ContainerWriter::Bytes(500, 9)}}, options);
}

TEST(iPhoneWWWTest, AStatusOtherThan200EndsWithThePlatformsTextForIt)
{
    struct Case
    {
        int status;
        const char* serverReason;
        const char* error;
    };
    const Case cases[] = {
        {204, "Nothing", "204 No Content"},
        {404, "Gone Fishing", "404 Not Found"},
        {503, "Busy", "503 Service Unavailable"},
        {299, "Odd", "299 Odd"},   // no text of the platform's: the server's
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        RecordingHttpServer server([&](const RecordedHttpRequest&) { return RecordingHttpServer::Response(c.status, c.serverReason, c.status == 204 ? "" : "page"); });
        Request request(server.Url("/s"));
        ASSERT_TRUE(request.Wait());
        EXPECT_EQ(request.www->GetError(), c.error);
        EXPECT_EQ(request.www->GetSize(), 0u) << "no body bytes are delivered";
        EXPECT_EQ(request.www->GetWebStream(), nullptr);
    }
}

// The user name and password leave the URL, answer a basic challenge, stay with their host
// and never reach the log.
TEST(iPhoneWWWTest, CredentialsInTheUrlAnswerTheChallengeOfTheirHostOnly)
{
    LogCapture log;
    RecordingHttpServer other([](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", "elsewhere"); });
    RecordingHttpServer server([&](const RecordedHttpRequest& request) {
        if (request.HeaderValues("Authorization").empty())
            return RecordingHttpServer::Response(401, "Unauthorized", "", {"WWW-Authenticate: Basic realm=\"r\""});
        if (request.target == "/away")
            return RecordingHttpServer::Response(302, "Found", "", {"Location: http://localhost:" + std::to_string(other.Port()) + "/landed"});
        return RecordingHttpServer::Response(200, "OK", "inside");
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    {
        Request request("http://al:s3cr3t@127.0.0.1:" + std::to_string(server.Port()) + "/private?x=a@b");
        ASSERT_TRUE(request.Wait());
        EXPECT_EQ(request.www->GetError(), "");
        EXPECT_EQ(request.Bytes(), "inside");
        EXPECT_EQ(request.www->GetUrl(), base + "/private?x=a@b");
    }
    {
        Request request("http://al:s3cr3t@127.0.0.1:" + std::to_string(server.Port()) + "/away");
        ASSERT_TRUE(request.Wait());
        EXPECT_EQ(request.Bytes(), "elsewhere");
    }
    for (const RecordedHttpRequest& seen : server.Requests())
    {
        EXPECT_EQ(seen.target.find("s3cr3t"), std::string::npos);
        // "al:s3cr3t" in base64.
        EXPECT_EQ(seen.HeaderValues("Authorization"), std::vector<std::string>{"Basic YWw6czNjcjN0"});
    }
    ASSERT_EQ(other.Requests().size(), 1u);
    EXPECT_TRUE(other.Requests()[0].HeaderValues("Authorization").empty()) << "not sent to another host";
    for (const CapturedLog& entry : log.Entries())
    {
        EXPECT_EQ(entry.message.find("s3cr3t"), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find("YWw6"), std::string::npos) << entry.message;
    }
    // An "@" after the host is no user name.
    Request plain(base + "/a@b");
    ASSERT_TRUE(plain.Wait());
    EXPECT_EQ(plain.www->GetUrl(), base + "/a@b");
}

TEST(iPhoneWWWTest, TheRequestIsAPostOnlyWithABodyAndThenCarriesTheHeaders)
{
    struct Case
    {
        const char* name;
        const char* body;     // null: none
        const char* method;
        std::vector<std::string> contentLength;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"no body", nullptr, "GET", {}, {}},
        {"an empty body is a GET", "", "GET", {}, {}},
        {"a body", "k=v", "POST", {"3"}, {"yes"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", "ok"); });
        const std::string body = c.body != nullptr ? c.body : "";
        Request request(server.Url("/p"), c.body != nullptr ? &body : nullptr, {{"X-Extra", "yes"}});
        ASSERT_TRUE(request.Wait());
        ASSERT_EQ(server.Requests().size(), 1u);
        const RecordedHttpRequest seen = server.Requests()[0];
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.HeaderValues("Content-Length"), c.contentLength);
        EXPECT_EQ(seen.HeaderValues("X-Extra"), c.extra);
        EXPECT_EQ(request.www->GetUploadProgress(), 1.0f) << "the response began";
    }
}

TEST(iPhoneWWWTest, ProgressTimeLeftAndExpectedSizeFollowTheAnnouncedLength)
{
    const std::string body(20000, 'b');
    struct Case
    {
        const char* name;
        bool announced;
    };
    for (const Case& c : {Case{"with a length", true}, Case{"without a length", false}})
    {
        SCOPED_TRACE(c.name);
        RecordingHttpServer server([&](const RecordedHttpRequest&) {
            return c.announced ? RecordingHttpServer::Response(200, "OK", body) : CloseDelimited(body);
        });
        Request request(server.Url("/b"));
        EXPECT_TRUE(std::isinf(request.www->GetETA()) || request.www->IsDownloadingDone()) << "no estimate before the first data";
        ASSERT_TRUE(request.Wait());
        EXPECT_EQ(request.Bytes(), body);
        EXPECT_EQ(request.www->GetProgress(), c.announced ? 1.0f : 0.0f);
        EXPECT_EQ(request.www->GetExpectedSize(), c.announced ? body.size() : 0u);
        EXPECT_EQ(request.www->GetETA(), 0.0f);
        EXPECT_EQ(request.www->GetType(), 1);
        EXPECT_EQ(request.www->GetWebStream(), nullptr) << "plain data";
    }
    EXPECT_EQ(WWW::EstimateTimeLeft(50, 50, WWW::Now()), 0.0f);
    EXPECT_EQ(WWW::EstimateTimeLeft(60, 50, WWW::Now()), 0.0f);
    // 10 bytes in at least 0.1 s: 100 bytes a second; 90 to go.
    EXPECT_NEAR(WWW::EstimateTimeLeft(10, 100, WWW::Now() + 5.0), 0.9f, 1e-4f);
}

TEST(iPhoneWWWTest, PlainDataMakesNoWebStream)
{
    struct Case
    {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"one byte", "M"},
        {"a signature's start only", "MirelWe"},
        {"another signature", std::string("MirelWeX\0", 9) + std::string(3000, 'x')},
        // A header that would go on past any container's: read as plain data.
        {"a header without end", std::string("MirelWeb\0", 9) + std::string(1200000, 'x')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingHttpServer server([&](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", c.body); });
        Request request(server.Url("/1"));
        ASSERT_TRUE(request.Wait());
        EXPECT_TRUE(request.www->IsDownloadingDone());
        EXPECT_EQ(request.Bytes(), c.body);
        EXPECT_EQ(request.www->GetWebStream(), nullptr);
        EXPECT_EQ(request.www->GetError(), "");
    }
}

// A container is handed to its web stream while it arrives; the download is done when the
// stream is, and the stream's total size stands in for a missing length.
TEST(iPhoneWWWTest, AStreamedContainerIsFedAsItArrives)
{
    const ContainerWriter::Bytes container = SmallContainer();
    const size_t head = ContainerWriter::HeaderSize(ContainerWriter::Options(), 2) + 100;
    {
        // The first part, then the server holds the connection.
        RecordingHttpServer server([&](const RecordedHttpRequest&) {
            return RecordingHttpServer::StallAfter(CloseDelimited(AsText(container).substr(0, head)));
        });
        Request request(server.Url("/c"));
        ASSERT_TRUE(WaitFor([&] { return request.www->GetWebStream() != nullptr; }));
        EXPECT_FALSE(request.www->IsDownloadingDone());
        EXPECT_FALSE(request.www->IsDone());
        EXPECT_EQ(request.www->GetExpectedSize(), container.size()) << "the container's complete size";
        request.www->Cancel();
        ASSERT_TRUE(request.Wait()) << "a fed stream learns that no more data comes";
        EXPECT_NE(request.www->GetError(), "");
    }
    RecordingHttpServer server([&](const RecordedHttpRequest&) { return CloseDelimited(AsText(container)); });
    Request request(server.Url("/c"));
    ASSERT_TRUE(request.Wait());
    MirelWebStream* stream = request.www->GetWebStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->IsCompleted());
    EXPECT_FALSE(stream->HasError()) << stream->GetError();
    EXPECT_TRUE(request.www->IsDownloadingDone());
    request.www->WaitForWebStream();
    EXPECT_EQ(request.www->GetExpectedSize(), container.size());
}

TEST(iPhoneWWWTest, ACancelBeforeTheFirstPieceEndsTheRequestWithoutData)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) {
        return RecordingHttpServer::StallAfter("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    });
    Request request(server.Url("/slow"));
    ASSERT_TRUE(server.WaitForRequests(1));
    ASSERT_TRUE(WaitFor([&] { return request.www->GetUploadProgress() == 1.0f; })) << "the response began";
    request.www->Cancel();
    ASSERT_TRUE(request.Wait());
    EXPECT_EQ(request.www->GetError(), "The download was cancelled");
    EXPECT_EQ(request.www->GetSize(), 0u);
    request.www->Cancel();   // finished: nothing
    EXPECT_EQ(request.www->GetError(), "The download was cancelled");
}

void* FailToGrow(void*, size_t)
{
    return nullptr;
}

TEST(iPhoneWWWTest, ABufferThatCannotGrowEndsDoneWithOutOfMemory)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", std::string(5000, 'x')); });
    LogCapture log;
    SetWWWReallocFunction(&FailToGrow);
    {
        Request request(server.Url("/big"));
        const bool done = request.Wait();
        SetWWWReallocFunction(nullptr);
        ASSERT_TRUE(done) << "the request reports done";
        EXPECT_EQ(request.www->GetError(), "WWW: out of memory");
        EXPECT_EQ(request.www->GetSize(), 0u);
    }
    EXPECT_EQ(log.CountContaining("WWW: out of memory"), 1u);
}

// ---- The coroutines' wait --------------------------------------------------------------------

struct Waiter
{
    int continued = 0;
    int cleaned = 0;
};
void Continue(Object*, void* userData)
{
    ++static_cast<Waiter*>(userData)->continued;
}
void CleanUp(void* userData)
{
    ++static_cast<Waiter*>(userData)->cleaned;
}

class CallWhenDoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kTimeManagerSlot, time);
        calls = static_cast<DelayedCallManager*>(CreateObjectOfClass(ClassID(DelayedCallManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kDelayedCallManagerSlot, calls);
        object = NewRegisteredFakeObject(ClassID(GameObject));
        time->Update();
    }
    void TearDown() override
    {
        calls->ClearAll();
        SetGameManager(kDelayedCallManagerSlot, nullptr);
        SetGameManager(kTimeManagerSlot, nullptr);
        DeleteObjectWithLabel(calls);
        DeleteObjectWithLabel(time);
        DeleteObjectWithLabel(object);
    }
    void Frame()
    {
        time->SetFirstFrameAfterPause();
        time->Update();
        calls->Update(kRunDynamicFrameRate);
    }
    ManualClock clock;
    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
    Object* object = nullptr;
};

TEST_F(CallWhenDoneTest, ContinuesOnceWhenDoneAndReleases)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::StallAfter(CloseDelimited("part")); });
    Waiter waiter;
    WWW* www = CreateWWW(server.Url("/w").c_str(), nullptr, -1, {}, false, 0, 0);
    www->Retain();
    CallWhenAsyncOperationDone(www, &Continue, object, &waiter, &CleanUp);
    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(waiter.continued, 0) << "not in the frame it was queued in";
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(waiter.continued, 0) << "still downloading";
    www->Cancel();
    ASSERT_TRUE(WaitFor([&] { return www->IsDone(); }));
    Frame();
    EXPECT_EQ(waiter.continued, 1);
    EXPECT_EQ(waiter.cleaned, 1);
    Frame();
    EXPECT_EQ(waiter.continued, 1) << "once";
    // The wait's reference is gone: the script's is the last.
    www->Release();

    // A null operation continues at the next frame.
    Waiter none;
    CallWhenAsyncOperationDone(nullptr, &Continue, object, &none, nullptr);
    Frame();
    EXPECT_EQ(none.continued, 1);
    EXPECT_EQ(none.cleaned, 0);
}
}
