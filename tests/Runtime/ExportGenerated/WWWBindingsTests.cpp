// The WWW bindings over the download back end, against a server on the loopback interface.
#include "Runtime/ExportGenerated/WWWBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Support/RecordingHttpServer.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
const auto kDownloadTimeout = std::chrono::seconds(10);

class WWWBindingsTest : public EngineCallTest
{
protected:
    // A WWW object started by InitWWW (no constructor ran).
    MonoObject* Start(const std::string& url, const std::string* body, const std::vector<const char*>& headers)
    {
        MonoObject* self = mono_object_new(mono_domain_get(), EngineClass("WWW"));
        MonoArray* post = nullptr;
        if (body != nullptr)
        {
            post = ScriptingArrayNew(mono_get_byte_class(), static_cast<int>(body->size()));
            std::memcpy(ScriptingArrayElements(post, 1), body->data(), body->size());
        }
        MonoArray* texts = headers.empty() ? nullptr : ScriptingArrayNew(mono_get_string_class(), static_cast<int>(headers.size()));
        for (size_t i = 0; i < headers.size(); ++i)
            mono_array_setref(texts, i, ScriptingStringNew(headers[i]));
        void* arguments[] = {ScriptingStringNew(url.c_str()), post, texts};
        Call("WWW", "InitWWW", self, arguments, 3);
        EXPECT_EQ(raised, "");
        return self;
    }

    bool Wait(MonoObject* self)
    {
        const auto deadline = std::chrono::steady_clock::now() + kDownloadTimeout;
        while (!CallBool("WWW", "get_isDone", self))
        {
            if (!raised.empty() || std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::string Bytes(MonoObject* self)
    {
        MonoArray* bytes = reinterpret_cast<MonoArray*>(Call("WWW", "get_bytes", self, nullptr, 0));
        if (bytes == nullptr)
            return "<none>";
        return std::string(static_cast<const char*>(ScriptingArrayElements(bytes, 1)), static_cast<size_t>(ScriptingArrayLength(bytes)));
    }

    void Destroy(MonoObject* self, bool cancel)
    {
        MonoBoolean flag = cancel ? 1 : 0;
        void* arguments[] = {&flag};
        Call("WWW", "DestroyWWW", self, arguments, 1);
        EXPECT_EQ(raised, "");
    }
};
}

TEST(WWWHeaderPairsTest, NamesAndValuesInPairs)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> texts;
        WWWHeaders expected;
    };
    const Case cases[] = {
        {"a later pair replaces, a lone last element is ignored", {"A", "1", "A", "2", "lone"}, {{"A", "2"}}},
        {"two names", {"A", "1", "B", "2"}, {{"A", "1"}, {"B", "2"}}},
        {"one lone element", {"A"}, {}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PairRequestHeaders(c.texts), c.expected);
    }
}

TEST_F(WWWBindingsTest, InitWWW_PostsTheBodyWithPairedHeaders)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) {
        return RecordingHttpServer::Response(200, "OK", std::string("r\0s", 3), {"X-Reply: yes"});
    });
    const std::string body = "payload";
    MonoObject* self = Start(server.Url("/post"), &body, {"A", "1", "A", "2", "X-Lone"});
    ASSERT_TRUE(Wait(self)) << raised;
    EXPECT_EQ(Call("WWW", "get_error", self, nullptr, 0), nullptr);
    EXPECT_EQ(Bytes(self), std::string("r\0s", 3));
    EXPECT_EQ(CallString("WWW", "get_responseHeadersString", self), "X-Reply: yes\nContent-Length: 3\nConnection: close\n");
    Destroy(self, true);

    ASSERT_EQ(server.Requests().size(), 1u);
    const RecordedHttpRequest request = server.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.HeaderValues("A"), std::vector<std::string>{"2"});
    EXPECT_TRUE(request.HeaderValues("X-Lone").empty());
}

TEST_F(WWWBindingsTest, ConstructorGets_ErrorsAndBytesBeforeDone)
{
    RecordingHttpServer server([](const RecordedHttpRequest& request) {
        if (request.target == "/stall")
            return RecordingHttpServer::kStall;
        return RecordingHttpServer::Response(404, "Not Found", "page");
    });
    MonoObject* self = mono_object_new(mono_domain_get(), EngineClass("WWW"));
    void* url[] = {ScriptingStringNew(server.Url("/missing").c_str())};
    Call("WWW", ".ctor", self, url, 1);
    ASSERT_EQ(raised, "");
    ASSERT_TRUE(Wait(self)) << raised;
    EXPECT_EQ(CallString("WWW", "get_error", self), "404 Not Found");
    EXPECT_EQ(Bytes(self), "");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    Destroy(self, true);

    // Still running: not done, and the bytes are an empty array.
    MonoObject* running = Start(server.Url("/stall"), nullptr, {});
    EXPECT_FALSE(CallBool("WWW", "get_isDone", running));
    EXPECT_EQ(Bytes(running), "");
    Destroy(running, true);
}

TEST_F(WWWBindingsTest, DisposedTwiceIsHarmless_ThenEveryCallRaises)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", "x"); });
    MonoObject* self = Start(server.Url("/"), nullptr, {});
    Call("WWW", "Dispose", self, nullptr, 0);
    EXPECT_EQ(raised, "");
    Call("WWW", "Dispose", self, nullptr, 0);
    EXPECT_EQ(raised, "");
    Destroy(self, false);
    for (const char* method : {"get_isDone", "get_error", "get_bytes", "get_responseHeadersString"})
    {
        SCOPED_TRACE(method);
        Call("WWW", method, self, nullptr, 0);
        EXPECT_EQ(raised, "System.NullReferenceException: WWW class has already been disposed.");
    }
    // Never started at all: the same.
    MonoObject* unstarted = mono_object_new(mono_domain_get(), EngineClass("WWW"));
    Call("WWW", "get_isDone", unstarted, nullptr, 0);
    EXPECT_EQ(raised, "System.NullReferenceException: WWW class has already been disposed.");
}
