#pragma once
// One web download (HTTP or HTTPS): a GET, or a POST with a body and extra headers. The request
// runs off the main thread; the main thread polls IsDone and then reads the error, the response
// headers and the bytes. Reference counted: the creator retains it once, and the last Release
// deletes it (aborting a transfer still running). Retain and Release may come from any thread.
//
// When the downloaded bytes begin with a streamed-container header, they are also fed, as they
// arrive, to a web stream (MirelWebStream), which decodes the container on its own thread; the
// download is then done when the stream is.
//
// Threads: the transfer thread changes the download's state under the partial-data lock
// (LockPartialData); the getters take it themselves. GetData / GetPartialData point into a
// buffer that grows while the transfer runs: read it under the lock, or once IsDownloadingDone.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class MirelWebStream;
class Object;
struct WebStreamHeader;

class WWW
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    void Retain();
    // Deletes the download when this was the last reference.
    void Release();

    // The received bytes; complete once IsDownloadingDone (valid until the last Release).
    virtual const uint8_t* GetData() const = 0;
    virtual const uint8_t* GetPartialData() const = 0;
    virtual size_t GetSize() const = 0;
    virtual size_t GetPartialSize() const = 0;
    // Estimated seconds left; 0 once the transfer finished, +infinity before the first data.
    virtual float GetETA() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // Tells a running transfer to stop; nothing once it finished. It then finishes with an error.
    virtual void Cancel() = 0;
    // With a web stream: the stream completed or has an error. Without: IsDownloadingDone.
    virtual bool IsDone() const;
    // Bytes received / the size the server announced; 0 while it announced none.
    virtual float GetProgress() const = 0;
    // 1 once the response began, else bytes sent / bytes to send.
    virtual float GetUploadProgress() const = 0;
    // The error text ("404 Not Found", the transport's message), empty for none. Once IsDone.
    virtual std::string GetError() const = 0;
    // The URL as requested: without a user name and password.
    virtual const std::string& GetUrl() const = 0;
    // The final response's headers, one line each: name, ": ", value, "\n".
    virtual std::string GetResponseHeaders() const = 0;
    // The transfer ended: with the whole body, or with an error text.
    virtual bool IsDownloadingDone() const = 0;
    // With a web stream: waits for its decoding thread to end and completes the stream.
    virtual void WaitForWebStream();
    virtual bool IsAccessAllowed() const { return true; }
    // 1: an ordinary request; 2: a request of the download cache.
    virtual int GetType() const = 0;
    // Null before the data turned out to be a streamed container, and for plain data.
    MirelWebStream* GetWebStream() const { return m_WebStream.load(std::memory_order_acquire); }
    // The priority (Thread priority 0, 1, 2, 4) of the web stream's thread, now and later.
    virtual void SetThreadPriority(int priority);
    // The announced length, else the container's total size once its header is known, else 0.
    virtual uint32_t GetExpectedSize() const;

    // The transfer, after each piece and at the end: examines the first bytes (once) and feeds
    // what arrived since the last call to the web stream, with the finished flag.
    void FeedWebStream(bool finished);
    // Seconds left at the speed so far: elapsed at least 0.1 s; nothing left gives 0.
    static float EstimateTimeLeft(size_t size, size_t expectedSize, double startTime);
    // Seconds on the clock EstimateTimeLeft measures with.
    static double Now();

protected:
    WWW(bool cached, int version, uint32_t crc);
    // Releases the web stream.
    virtual ~WWW();

    // Read by FeedWebStream under the partial-data lock.
    uint32_t m_ExpectedContentLength = 0;

private:
    std::atomic<int> m_Counter{0};
    std::atomic<MirelWebStream*> m_WebStream{nullptr};
    WebStreamHeader* m_StreamHeader;     // owned; under the partial-data lock
    bool m_HeaderExamined = false;       // under the partial-data lock
    uint32_t m_BytesFed = 0;             // under the partial-data lock
    bool m_Cached;
    int m_Version;
    uint32_t m_CRC;
    std::atomic<int> m_ThreadPriority{2};
};

typedef std::map<std::string, std::string> WWWHeaders;

// Seconds a running download may go on receiving less than one byte a second (a server that
// accepted the request and sends nothing more) before it ends, as if the server had closed the
// connection there: with the error text of a cut body ("transfer closed with 7 bytes remaining
// to read", "transfer closed with outstanding read data remaining", or "Empty reply from server"
// when nothing came back at all). 30 unless set; values below 1 are taken as 1. Downloads started
// afterwards use the new value.
constexpr long kDefaultWWWStallSeconds = 30;
void SetWWWStallSeconds(long seconds);
long GetWWWStallSeconds();

// The function that grows a download's buffer (realloc unless set; null puts realloc back). A
// failure logs "WWW: out of memory" and ends the download, done, with that error. For tests.
typedef void* (*WWWReallocFunction)(void* pointer, size_t size);
void SetWWWReallocFunction(WWWReallocFunction function);

// Bytes the downloads of this process appended to their buffers and bytes that growing a buffer
// copied (a large buffer grows by remapping its pages, which copies none). For benchmarks.
struct WWWBufferCopyCounts
{
    uint64_t appended = 0;
    uint64_t movedByGrowth = 0;
};
WWWBufferCopyCounts GetWWWBufferCopyCounts();

// Creates a download and starts it. postData with postLength > 0: a POST of those bytes with
// "Content-Length" and then the headers in map order; otherwise (postLength -1 or 0) a plain
// GET without extra headers. A user name and password before the host are taken out of the URL
// and answer the server's basic authentication (never sent to another host after a redirect).
// cached, version and crc: a cached request's web stream uses the download cache. The result is
// not retained yet.
WWW* CreateWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cached, int version, uint32_t crc);

// Coroutines waiting for a download: retains it and checks it once per frame (not before the
// next one) through a delayed call on object; once it is done (or null) calls
// continuation(object, userData) once and ends the call. The call's end releases the download and
// runs cleanup(userData) when given. Main thread.
typedef void WWWContinuation(Object* object, void* userData);
typedef void WWWUserDataCleanup(void* userData);
void CallWhenAsyncOperationDone(WWW* operation, WWWContinuation* continuation, Object* object, void* userData, WWWUserDataCleanup* cleanup);
