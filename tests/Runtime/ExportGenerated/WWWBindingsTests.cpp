// The WWW bindings over the download back end, against a server on the loopback interface.
#include "Runtime/ExportGenerated/WWWBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingHttpServer.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Upper bound for Wait. A passing test does not use it up, because Wait returns as soon as the
// download reports its end.
const auto kDownloadTimeout = std::chrono::seconds(10);

// Fixture for one download at a time: Start begins it, Wait polls until it ends, the getters are
// read, and Destroy releases it. The order matters, since a getter called after disposal raises.
// As with the other engine call tests, `raised` holds the exception of the latest call or is
// empty.
class WWWBindingsTest : public EngineCallTest
{
protected:
    // A WWW object started by InitWWW (no constructor ran).
    MonoObject* Start(const std::string& url, const std::string* body, const std::vector<const char*>& headers)
    {
        MonoObject* self = mono_object_new(mono_domain_get(), EngineClass("WWW"));
        MonoArray* post = nullptr;
        // A null pointer means no post data and passes a null array, while an empty string passes
        // an array of length 0. An empty header list likewise becomes a null array.
        if (body != nullptr)
        {
            post = ScriptingArrayNew(mono_get_byte_class(), static_cast<int>(body->size()));
            std::memcpy(ScriptingArrayElements(post, 1), body->data(), body->size());
        }
        MonoArray* texts = headers.empty() ? nullptr : ScriptingArrayNew(mono_get_string_class(), static_cast<int>(headers.size()));
        // References must be stored in a managed array through the runtime's setter, which informs
        // the garbage collector; a plain copy of pointers would bypass it.
        for (size_t i = 0; i < headers.size(); ++i)
            mono_array_setref(texts, i, ScriptingStringNew(headers[i]));
        void* arguments[] = {ScriptingStringNew(url.c_str()), post, texts};
        Call("WWW", "InitWWW", self, arguments, 3);
        // Non-fatal, because gtest's ASSERT macros work only in functions returning void. The
        // object is returned even when the call raised.
        EXPECT_EQ(raised, "");
        return self;
    }

    // Returns true once the download is done, which includes ending with an error. False means
    // that a call raised or that time ran out, and `raised` tells the two apart.
    bool Wait(MonoObject* self)
    {
        // The steady clock is used because a change of the system time cannot shorten or stretch
        // the limit.
        const auto deadline = std::chrono::steady_clock::now() + kDownloadTimeout;
        while (!CallBool("WWW", "get_isDone", self))
        {
            // Without the check of `raised`, an object that raises on each query would be polled
            // until the deadline.
            if (!raised.empty() || std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::string Bytes(MonoObject* self)
    {
        MonoArray* bytes = reinterpret_cast<MonoArray*>(Call("WWW", "get_bytes", self, nullptr, 0));
        // Keeps a null result apart from an empty array, which gives "".
        if (bytes == nullptr)
            return "<none>";
        // Built with an explicit length, since the data may contain zero bytes.
        return std::string(static_cast<const char*>(ScriptingArrayElements(bytes, 1)), static_cast<size_t>(ScriptingArrayLength(bytes)));
    }

    // Also used on an object that has been disposed already, where it must not raise either.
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
    // In the first case the five texts pair up as (A, 1) and (A, 2), and the second replaces the
    // first. The text at index 4 has no partner and is dropped, leaving A = 2.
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
    // The length of 3 keeps the zero byte in the middle; built from the plain literal, the body
    // would end after "r".
    RecordingHttpServer server([](const RecordedHttpRequest&) {
        return RecordingHttpServer::Response(200, "OK", std::string("r\0s", 3), {"X-Reply: yes"});
    });
    const std::string body = "payload";
    MonoObject* self = Start(server.Url("/post"), &body, {"A", "1", "A", "2", "X-Lone"});
    ASSERT_TRUE(Wait(self)) << raised;
    // Success is reported as a null string, not as an empty one.
    EXPECT_EQ(Call("WWW", "get_error", self, nullptr, 0), nullptr);
    EXPECT_EQ(Bytes(self), std::string("r\0s", 3));
    // One "Name: value" line per header in the order received, each ended by a line feed and
    // without the status line. The test supplies X-Reply; the other two come from the server's
    // Response helper.
    EXPECT_EQ(CallString("WWW", "get_responseHeadersString", self), "X-Reply: yes\nContent-Length: 3\nConnection: close\n");
    Destroy(self, true);

    // Fatal, because the next line takes the first recorded request.
    ASSERT_EQ(server.Requests().size(), 1u);
    const RecordedHttpRequest request = server.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, body);
    // The repeated name was merged before sending, so the server sees a single value, and the
    // unpaired X-Lone was not sent.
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
    // The one-argument constructor is called on a bare object and has to start the download
    // itself, with a GET as checked below.
    Call("WWW", ".ctor", self, url, 1);
    ASSERT_EQ(raised, "");
    ASSERT_TRUE(Wait(self)) << raised;
    // A 404 ends the download with an error made of the status code and reason. The server did
    // send "page", yet the bytes are empty.
    EXPECT_EQ(CallString("WWW", "get_error", self), "404 Not Found");
    EXPECT_EQ(Bytes(self), "");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    Destroy(self, true);

    // Still running: not done, and the bytes are an empty array.
    MonoObject* running = Start(server.Url("/stall"), nullptr, {});
    // No wait is needed: the server does not complete this request, so the result does not depend
    // on timing. Destroy then has to cope with a download that is still running.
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
    // The direct call behind disposal is tried as well, so three releases in a row pass without an
    // exception.
    Destroy(self, false);
    // The getters share one exact message, whichever is called first after disposal.
    for (const char* method : {"get_isDone", "get_error", "get_bytes", "get_responseHeadersString"})
    {
        SCOPED_TRACE(method);
        Call("WWW", method, self, nullptr, 0);
        EXPECT_EQ(raised, "System.NullReferenceException: WWW class has already been disposed.");
    }
    // Never started at all: the same.
    MonoObject* unstarted = mono_object_new(mono_domain_get(), EngineClass("WWW"));
    // A new managed object has zeroed fields, and neither a constructor nor InitWWW ran here, so
    // there is no download behind it. The binding answers as it does after disposal.
    Call("WWW", "get_isDone", unstarted, nullptr, 0);
    EXPECT_EQ(raised, "System.NullReferenceException: WWW class has already been disposed.");
}

namespace
{
// The managed side of WWW: header table, text with its charset, the exceptions before done.
class WWWManagedTest : public WWWBindingsTest
{
protected:
    // The probes live in the test scripts image. A fatal failure in SetUp makes gtest skip the
    // test body, so no probe is invoked without it.
    void SetUp() override
    {
        WWWBindingsTest::SetUp();
        ASSERT_NE(GetTestScriptsImage(), nullptr);
    }

    // The probe methods hand back an exception as their return value. This turns such a result
    // into `raised` and returns null, so tests can check probes and direct engine calls in the
    // same way.
    MonoObject* Probe(const char* method, void** arguments, int count)
    {
        MonoObject* result = InvokeTestStatic("ApplicationProbe", method, arguments, count);
        // Clears text left by an earlier call, which would otherwise look like the outcome of this
        // probe.
        raised.clear();
        // Accepts the exception class and classes derived from it; the last argument leaves
        // interfaces out of the check.
        if (result != nullptr && mono_class_is_subclass_of(mono_object_get_class(result), mono_get_exception_class(), false))
        {
            raised = DescribeManagedException(result);
            return nullptr;
        }
        return result;
    }

    // Gives the header table as text for comparison. If the probe raised there is no table, so
    // callers should look at `raised` too.
    std::string Parsed(const std::string& headers)
    {
        void* arguments[] = {ScriptingStringNew(headers.c_str())};
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(Probe("ParsedHeaders", arguments, 1)));
    }

    // The text property (or "<raised>" with `raised` set).
    std::string Text(MonoObject* self)
    {
        // The probe's return value is reserved for the exception, so the text comes back through
        // this one-element array.
        MonoArray* slot = ScriptingArrayNew(mono_get_string_class(), 1);
        void* arguments[] = {self, slot};
        Probe("TextOf", arguments, 2);
        if (!raised.empty())
            return "<raised>";
        return ScriptingStringToStdString(mono_array_get(slot, MonoString*, 0));
    }
};
}

TEST_F(WWWManagedTest, HeaderTextsParseIntoATableByUpperCaseName)
{
    struct Case
    {
        const char* name;
        std::string headers;
        std::string table;   // "KEY=value" lines in key order
    };
    // A name and value are split at the first ": ", so "K:  spaced : x " gives the value " spaced
    // : x " with its outer spaces. Lines end at a line feed, a carriage return or both. A status
    // line is stored under STATUS when it comes first; in a later place it has no ": " and is
    // dropped.
    const Case cases[] = {
        {"a status line first is kept whole", "HTTP/1.1 200 OK\nContent-Type: text/html\n", "CONTENT-TYPE=text/html\nSTATUS=HTTP/1.1 200 OK\n"},
        {"no space after the colon: skipped", "X-A:b\nX-B: c\n", "X-B=c\n"},
        {"the last duplicate wins, any case of the name", "X-Dup: one\nx-dup: two\n", "X-DUP=two\n"},
        {"a later status line is a header only with ': '", "A: 1\r\nHTTP/1.1 200 OK\r\nLate: HTTP/1.1 200 OK\r\n", "A=1\nLATE=HTTP/1.1 200 OK\n"},
        {"the value is not trimmed; the first separator splits", "K:  spaced : x \rL: 2", "K= spaced : x \nL=2\n"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parsed(c.headers), c.table);
        EXPECT_EQ(raised, "");
    }
    Probe("ParseNullHeaders", nullptr, 0);
    // rfind with position 0 matches only at the start, so this tests a prefix.
    // System.ArgumentNullException would not pass, as its name differs right after "Argument".
    EXPECT_EQ(raised.rfind("System.ArgumentException", 0), 0u) << raised;
}

TEST_F(WWWManagedTest, TextIsDecodedWithTheNamedCharset)
{
    // The same four characters in three encodings: the last one takes one byte in Latin-1, two in
    // UTF-8 and two in little-endian UTF-16. The explicit length of 8 keeps the zero bytes. A
    // correct decode therefore always compares equal to `utf8`.
    const std::string latin1 = "caf\xe9";
    const std::string utf8 = "caf\xc3\xa9";
    const std::string utf16 = std::string("c\0a\0f\0\xe9\0", 8);
    struct Case
    {
        const char* name;
        std::string contentType;   // the whole header line
        std::string body;
        std::string unsupported;   // the charset logged as unknown, "" for none
    };
    // The quoted case shows that spaces around the equals sign and the quotes are removed. In
    // "charset=utf-8 ;format=flowed" the name is cut at the semicolon but keeps its trailing
    // space, so "utf-8 " is not found. The text then falls back to UTF-8 and the name is logged,
    // space included.
    const Case cases[] = {
        {"ISO-8859-1", "Content-Type: text/html; charset=ISO-8859-1", latin1, ""},
        {"quoted UTF-16, names in any case", "content-type: text/plain; CHARSET = 'utf-16'", utf16, ""},
        {"no charset: UTF-8", "Content-Type: text/html", utf8, ""},
        {"no equals sign: UTF-8", "Content-Type: text/html; charset", utf8, ""},
        {"no content type: UTF-8", "X-Other: 1", utf8, ""},
        {"cut at the semicolon and looked up as it stands", "Content-Type: text/plain; charset=utf-8 ;format=flowed", utf8, "utf-8 "},
        {"unknown: UTF-8 with a log line", "Content-Type: text/plain; charset=x-none-such", utf8, "x-none-such"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Capturing the case by reference is sound because the server is destroyed at the end of
        // the same iteration.
        RecordingHttpServer server([&c](const RecordedHttpRequest&) {
            return RecordingHttpServer::Response(200, "OK", c.body, {c.contentType});
        });
        MonoObject* self = Start(server.Url("/text"), nullptr, {});
        ASSERT_TRUE(Wait(self)) << raised;
        // Begins after the download has ended, so the log lines checked below come from reading
        // the text.
        LogCapture log;
        EXPECT_EQ(Text(self), utf8);
        EXPECT_EQ(raised, "");
        if (c.unsupported.empty())
            EXPECT_FALSE(log.Contains("Unsupported encoding"));
        else
            EXPECT_TRUE(log.Contains("Unsupported encoding: '" + c.unsupported + "'"));
        Destroy(self, true);
    }
}

TEST_F(WWWManagedTest, ServerHeadersReachTheTable_LastDuplicateWins)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) {
        return RecordingHttpServer::Response(200, "OK", "x", {"X-Dup: one", "X-Dup: two", "X-Single: v"});
    });
    MonoObject* self = Start(server.Url("/"), nullptr, {});
    ASSERT_TRUE(Wait(self)) << raised;
    // The managed header string goes to the parser untouched, which joins the two halves that
    // other tests check separately.
    void* arguments[] = {Call("WWW", "get_responseHeadersString", self, nullptr, 0)};
    const std::string table = ScriptingStringToStdString(reinterpret_cast<MonoString*>(Probe("ParsedHeaders", arguments, 1)));
    // Searched for line by line, since the server's Response adds headers of its own to the table.
    EXPECT_NE(table.find("X-DUP=two\n"), std::string::npos) << table;
    EXPECT_NE(table.find("X-SINGLE=v\n"), std::string::npos) << table;
    Destroy(self, true);
}

TEST_F(WWWManagedTest, TextAndHeadersBeforeDoneRaiseTheEnginesException)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::kStall; });
    MonoObject* self = Start(server.Url("/stall"), nullptr, {});
    EXPECT_EQ(Text(self), "<raised>");
    // The two messages differ by one word: the text says "ready", the headers below say
    // "finished". Each is compared exactly.
    EXPECT_EQ(raised, "MirelEngine.MirelException: WWW is not ready downloading yet");
    void* arguments[] = {self};
    Probe("HeadersOf", arguments, 1);
    EXPECT_EQ(raised, "MirelEngine.MirelException: WWW is not finished downloading yet");
    // The state queries themselves never raise on that account.
    EXPECT_FALSE(CallBool("WWW", "get_isDone", self));
    EXPECT_EQ(raised, "");
    Destroy(self, true);
}

TEST_F(WWWManagedTest, AnUnreachableHostOrABodyCutShortEndsWithAnError)
{
    int closedPort = 0;
    {
        // Started just to obtain a port number. The server is gone at the end of this scope, so
        // nothing listens there when the download tries it.
        RecordingHttpServer gone([](const RecordedHttpRequest&) { return std::string(); });
        closedPort = gone.Port();
    }
    RecordingHttpServer cut([](const RecordedHttpRequest&) {
        // Announces 100 bytes but sends 11 before closing, so the body cannot be taken as complete
        // even though the status is 200.
        return std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly a part");
    });
    struct Case
    {
        const char* name;
        std::string url;
    };
    const Case cases[] = {
        {"nobody listens", "http://127.0.0.1:" + std::to_string(closedPort) + "/"},
        {"the server closes in the middle of the body", cut.Url("/cut")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* self = Start(c.url, nullptr, {});
        // A failed download also has to report done; otherwise a script polling for the end would
        // wait forever.
        ASSERT_TRUE(Wait(self)) << "no end within the bound";
        const std::string error = CallString("WWW", "get_error", self);
        // The wording of the error is left open; it just has to exist and not be empty.
        EXPECT_NE(error, "<none>");
        EXPECT_FALSE(error.empty());
        Destroy(self, true);
    }
}
