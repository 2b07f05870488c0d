// The download back end of this player: iPhoneWWW, one libcurl transfer per download on a thread
// of its own ("MirelWWW"), whose callbacks are those of the platform's URL connection and land
// in the download's ConnectionDelegate: the response (headers, status, expected length), each
// piece of data, the end, a failure, the upload's progress. The delegate's fields change only
// under the download's partial-data lock, which every getter takes too; the finished flag is set
// last. Certificates and host names of HTTPS servers are checked (libcurl's defaults, set
// explicitly).
#include "Runtime/Network/WWW.h"

#include "Runtime/Network/ResponseHeaders.h"
#include "Runtime/Network/URLCredentials.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <curl/curl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// The platform's request timeout for setting up a connection, in seconds.
const long kConnectTimeoutSeconds = 60;
// Redirects followed before the request fails.
const long kMaxRedirects = 20;
// libcurl's receive buffer: large pieces keep the per-piece work (lock, append, feed) and the
// system calls few on fast connections.
const long kReceiveBufferBytes = 512 * 1024;

std::atomic<WWWReallocFunction> s_Realloc{nullptr};
std::atomic<uint64_t> s_BytesAppended{0};
std::atomic<uint64_t> s_BytesMovedByGrowth{0};
// From this capacity on the buffer is a mapping of its own that grows by remapping its pages
// (no bytes copied, however often it grows); below it the heap's realloc.
const size_t kMappedBufferBytes = 1u << 20;

size_t RoundToPages(size_t size)
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (size + page - 1) / page * page;
}

void InitializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header text that would end its line early and start another (a script's header name or
// value with CR or LF in it) is not sent.
bool IsSingleHeaderLine(const std::string& text)
{
    return text.find_first_of("\r\n") == std::string::npos;
}

// The platform's text for an HTTP status code; the server's own reason phrase for a code it
// does not know.
const char* StatusText(long status)
{
    switch (status)
    {
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return nullptr;
    }
}

// What the connection's callbacks keep (the platform's delegate object). Every field is read
// and written under the owner's partial-data lock; finished is also readable without it.
struct ConnectionDelegate
{
    std::atomic<bool> finished{false};  // success, failure or a status other than 200
    bool uploadFinished = false;        // the response began (the body is fully sent)
    std::atomic<bool> aborted{false};   // cancelled by the engine
    uint8_t* data = nullptr;            // downloaded bytes (growable, standard allocator)
    std::string error;                  // empty: none
    std::string user;                   // from the URL; never logged
    std::string passwd;                 // from the URL; never logged
    double eta = std::numeric_limits<double>::infinity();
    uint32_t estimated_size = 0;        // announced length; 0 when the server gave none
    uint32_t alloc_size = 0;            // capacity of data
    uint32_t size = 0;                  // bytes received
    float uploadProgress = 0.0f;
    double startTime = 0.0;             // WWW::Now() when the request started
    ResponseHeaders header;             // response headers as they arrive
    size_t mappedBytes = 0;             // non-zero: data is a mapping of that many bytes

    ~ConnectionDelegate()
    {
        if (mappedBytes != 0)
            munmap(data, mappedBytes);
        else
            std::free(data);
    }

    // Gives data room for capacity bytes, keeping the size bytes received; false when the
    // system has no memory for it (data stays as it was).
    bool Grow(size_t capacity)
    {
        if (WWWReallocFunction grow = s_Realloc.load(std::memory_order_acquire))
        {
            if (mappedBytes != 0)
                return false;   // the test's function only ever sees heap blocks
            void* grown = grow(data, capacity);
            if (grown == nullptr)
                return false;
            data = static_cast<uint8_t*>(grown);
            return true;
        }
        if (capacity < kMappedBufferBytes && mappedBytes == 0)
        {
            void* grown = std::realloc(data, capacity);
            if (grown == nullptr)
                return false;
            if (grown != data)
                s_BytesMovedByGrowth.fetch_add(size, std::memory_order_relaxed);
            data = static_cast<uint8_t*>(grown);
            return true;
        }
        const size_t bytes = RoundToPages(capacity);
        if (mappedBytes != 0)
        {
            void* grown = mremap(data, mappedBytes, bytes, MREMAP_MAYMOVE);
            if (grown == MAP_FAILED)
                return false;
            data = static_cast<uint8_t*>(grown);
            mappedBytes = bytes;
            return true;
        }
        void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return false;
        std::memcpy(mapped, data, size);
        s_BytesMovedByGrowth.fetch_add(size, std::memory_order_relaxed);
        std::free(data);
        data = static_cast<uint8_t*>(mapped);
        mappedBytes = bytes;
        return true;
    }
};

class iPhoneWWW final : public WWW
{
public:
    iPhoneWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cached, int version, uint32_t crc)
        : WWW(cached, version, crc)
    {
        StartRequest(url != nullptr ? url : "", postData, postLength, headers);
    }

    ~iPhoneWWW() override
    {
        // Nobody reads the result any more: late callbacks stop the transfer.
        m_Delegate.aborted.store(true, std::memory_order_release);
        m_Thread.WaitForExit(true);
    }

    const uint8_t* GetData() const override { return GetPartialData(); }
    const uint8_t* GetPartialData() const override
    {
        std::lock_guard<Mutex> lock(m_PartialData);
        return m_Delegate.data;
    }
    size_t GetSize() const override { return GetPartialSize(); }
    size_t GetPartialSize() const override
    {
        std::lock_guard<Mutex> lock(m_PartialData);
        return m_Delegate.size;
    }
    float GetETA() const override
    {
        std::lock_guard<Mutex> lock(m_PartialData);
        return m_Delegate.finished.load(std::memory_order_acquire) ? 0.0f : static_cast<float>(m_Delegate.eta);
    }
    void LockPartialData() override { m_PartialData.Lock(); }
    void UnlockPartialData() override { m_PartialData.Unlock(); }

    void Cancel() override
    {
        if (!m_Delegate.finished.load(std::memory_order_acquire))
            m_Delegate.aborted.store(true, std::memory_order_release);
    }

    float GetProgress() const override
    {
        std::lock_guard<Mutex> lock(m_PartialData);
        if (m_Delegate.estimated_size == 0)
            return 0.0f;
        return static_cast<float>(m_Delegate.size) / static_cast<float>(m_Delegate.estimated_size);
    }
    float GetUploadProgress() const override
    {
        std::lock_guard<Mutex> lock(m_PartialData);
        return m_Delegate.uploadFinished ? 1.0f : m_Delegate.uploadProgress;
    }
    std::string GetError() const override
    {
        std::lock_guard<Mutex> lock(m_PartialData);
        return m_Delegate.error;
    }
    const std::string& GetUrl() const override { return m_Url; }
    std::string GetResponseHeaders() const override
    {
        std::lock_guard<Mutex> lock(m_PartialData);
        return m_Delegate.header.GetText();
    }
    bool IsDownloadingDone() const override { return m_Delegate.finished.load(std::memory_order_acquire); }
    int GetType() const override { return 1; }

private:
    void StartRequest(const std::string& url, const uint8_t* body, int bodyLength, const WWWHeaders& headers)
    {
        m_Delegate.alloc_size = 2;
        m_Delegate.data = static_cast<uint8_t*>(std::calloc(2, 1));
        m_Delegate.startTime = Now();
        m_Url = TakeURLCredentials(url, m_Delegate.user, m_Delegate.passwd);
        if (body != nullptr && bodyLength > 0)
        {
            m_Body.assign(body, body + bodyLength);
            m_Post = true;
            char length[32];
            std::snprintf(length, sizeof(length), "Content-Length: %d", bodyLength);
            m_RequestHeaders.push_back(length);
            // No "Expect: 100-continue" round trip before the body.
            m_RequestHeaders.push_back("Expect:");
            for (const auto& [name, value] : headers)
            {
                if (!IsSingleHeaderLine(name) || !IsSingleHeaderLine(value) || name.empty())
                {
                    WarningString("WWW: a request header with a line break in its name or value is not sent");
                    continue;
                }
                m_RequestHeaders.push_back(name + ": " + value);
            }
        }
        m_Thread.SetName("MirelWWW");
        if (!m_Thread.Run(&iPhoneWWW::ThreadEntry, this))
            DidFail("The download thread could not be started");
    }

    static int ThreadEntry(void* self)
    {
        static_cast<iPhoneWWW*>(self)->Perform();
        return 0;
    }

    void Perform()
    {
        InitializeCurlOnce();
        CURL* curl = curl_easy_init();
        if (curl == nullptr)
        {
            DidFail("The download could not be set up");
            return;
        }
        m_Curl = curl;
        char transportError[CURL_ERROR_SIZE] = {};
        curl_slist* headerList = nullptr;
        for (const std::string& line : m_RequestHeaders)
            headerList = curl_slist_append(headerList, line.c_str());

        curl_easy_setopt(curl, CURLOPT_URL, m_Url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        // A connection that stays open and carries nothing ends after the stall window instead
        // of holding the download (and its thread) for as long as the server likes.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, GetWWWStallSeconds());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transportError);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &iPhoneWWW::OnHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &iPhoneWWW::OnBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &iPhoneWWW::OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        if (!m_Delegate.user.empty() || !m_Delegate.passwd.empty())
        {
            // The URL's credentials, for this request only; libcurl keeps them from any other
            // host a redirect leads to (CURLOPT_UNRESTRICTED_AUTH stays off).
            curl_easy_setopt(curl, CURLOPT_USERNAME, m_Delegate.user.c_str());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, m_Delegate.passwd.c_str());
            curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
            curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
        }
        if (m_Post)
        {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, m_Body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Body.size()));
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
        }

        const CURLcode result = curl_easy_perform(curl);
        curl_off_t connectMicroseconds = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectMicroseconds);
        // No overall time limit is set: a time-out once connected is the stall window's.
        const bool stalled = result == CURLE_OPERATION_TIMEDOUT && connectMicroseconds > 0;
        curl_off_t contentLength = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
        curl_easy_cleanup(curl);
        m_Curl = nullptr;
        curl_slist_free_all(headerList);

        if (m_Delegate.finished.load(std::memory_order_acquire))
            return;   // a status other than 200, or the buffer could not grow
        if (m_Delegate.aborted.load(std::memory_order_acquire))
            DidFail("The download was cancelled");
        else if (stalled)
            DidFail(StalledError(contentLength));
        else if (result != CURLE_OK)
            DidFail(transportError[0] != '\0' ? transportError : curl_easy_strerror(result));
        else
            DidFinishLoading();
    }

    // A stalled transfer reports what the same server would have caused by closing the
    // connection at that point (the transport's own texts), so that scripts see one error for a
    // body that stopped coming, whether the server hung up or went silent.
    std::string StalledError(curl_off_t contentLength)
    {
        std::lock_guard<Mutex> lock(m_PartialData);
        if (m_Delegate.header.GetStatus() == 0)
            return "Empty reply from server";
        const curl_off_t received = static_cast<curl_off_t>(m_Delegate.size);
        if (contentLength < 0 || contentLength < received)
            return "transfer closed with outstanding read data remaining";
        char text[96];
        std::snprintf(text, sizeof(text), "transfer closed with %lld bytes remaining to read", static_cast<long long>(contentLength - received));
        return text;
    }

    // connectionDidFinishLoading:
    void DidFinishLoading()
    {
        m_Delegate.finished.store(true, std::memory_order_release);
        FeedWebStream(true);
    }

    // connection:didFailWithError: (also the end after a refused status or a full memory). A web
    // stream already fed learns that no more data comes, so that the download ends.
    void DidFail(const std::string& error)
    {
        {
            std::lock_guard<Mutex> lock(m_PartialData);
            m_Delegate.error = error;
        }
        m_Delegate.finished.store(true, std::memory_order_release);
        if (GetWebStream() != nullptr)
            FeedWebStream(true);
    }

    // connection:didReceiveResponse:, once the final response's header block has ended.
    // Returns false when the transfer must stop (a status other than 200).
    bool DidReceiveResponse(CURL* curl)
    {
        std::string error;
        {
            std::lock_guard<Mutex> lock(m_PartialData);
            const long status = m_Delegate.header.GetStatus();
            if (status != 200)
            {
                char code[24];
                std::snprintf(code, sizeof(code), "%ld ", status);
                const char* text = StatusText(status);
                error = std::string(code) + (text != nullptr ? text : m_Delegate.header.GetReason());
            }
            curl_off_t length = -1;
            if (curl != nullptr && curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
            {
                m_Delegate.estimated_size = length > static_cast<curl_off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(length);
                m_ExpectedContentLength = m_Delegate.estimated_size;
            }
            m_Delegate.uploadFinished = true;
        }
        if (!error.empty())
        {
            DidFail(error);
            return false;
        }
        return true;
    }

    // One header line of a response, with its line end. The line that ends a header block
    // closes a response: a redirect that is followed and an interim response are not the final
    // one.
    static size_t OnHeader(char* text, size_t size, size_t count, void* user)
    {
        iPhoneWWW& self = *static_cast<iPhoneWWW*>(user);
        const size_t length = size * count;
        long status = 0;
        bool redirect = false;
        {
            std::lock_guard<Mutex> lock(self.m_PartialData);
            self.m_Delegate.header.AddLine(text, length);
            status = self.m_Delegate.header.GetStatus();
            std::string lines = "\n" + self.m_Delegate.header.GetText();
            for (char& c : lines)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            redirect = lines.find("\nlocation: ") != std::string::npos;
        }
        const bool blockEnds = length <= 2 && (length == 0 || text[0] == '\r' || text[0] == '\n');
        if (!blockEnds || (status >= 100 && status < 200) || (redirect && status >= 300 && status < 400))
            return length;
        CURL* curl = self.m_Curl;
        return self.DidReceiveResponse(curl) ? length : 0;
    }

    // connection:didReceiveData:
    static size_t OnBody(char* chunk, size_t size, size_t count, void* user)
    {
        iPhoneWWW& self = *static_cast<iPhoneWWW*>(user);
        const size_t n = size * count;
        if (n == 0)
            return 0;
        if (self.m_Delegate.aborted.load(std::memory_order_acquire) || self.m_Delegate.finished.load(std::memory_order_acquire))
            return 0;
        {
            std::lock_guard<Mutex> lock(self.m_PartialData);
            ConnectionDelegate& d = self.m_Delegate;
            if (static_cast<uint64_t>(d.size) + n > UINT32_MAX)
            {
                d.error = "WWW: out of memory";
            }
            else if (d.alloc_size < d.size + n)
            {
                // Straight to the announced size when it holds the data, else by half the
                // capacity plus the piece: a large download is not copied over and over.
                const uint64_t expected = self.GetExpectedSize();
                uint64_t capacity = expected < static_cast<uint64_t>(d.alloc_size) + n ? d.alloc_size + d.alloc_size / 2 + n : expected;
                if (capacity > UINT32_MAX)
                    capacity = UINT32_MAX;
                if (!d.Grow(static_cast<size_t>(capacity)))
                    d.error = "WWW: out of memory";
                else
                    d.alloc_size = static_cast<uint32_t>(capacity);
            }
            if (d.error.empty())
            {
                std::memcpy(d.data + d.size, chunk, n);
                s_BytesAppended.fetch_add(n, std::memory_order_relaxed);
                d.size += static_cast<uint32_t>(n);
                d.eta = EstimateTimeLeft(d.size, d.estimated_size, d.startTime);
            }
        }
        if (!self.GetError().empty())
        {
            ErrorString("WWW: out of memory");
            self.m_Delegate.finished.store(true, std::memory_order_release);
            if (self.GetWebStream() != nullptr)
                self.FeedWebStream(true);
            return 0;
        }
        self.FeedWebStream(false);
        if (self.m_Delegate.aborted.load(std::memory_order_acquire))
            return 0;
        return n;
    }

    // connection:didSendBodyData:totalBytesWritten:totalBytesExpectedToWrite:, and the engine's
    // cancel of a transfer that stalls.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow)
    {
        iPhoneWWW& self = *static_cast<iPhoneWWW*>(user);
        if (uploadTotal > 0)
        {
            std::lock_guard<Mutex> lock(self.m_PartialData);
            self.m_Delegate.uploadProgress = static_cast<float>(static_cast<double>(uploadNow) / static_cast<double>(uploadTotal));
        }
        return self.m_Delegate.aborted.load(std::memory_order_acquire) ? 1 : 0;
    }

    std::string m_Url;                    // without the user name and password
    std::vector<uint8_t> m_Body;
    bool m_Post = false;
    std::vector<std::string> m_RequestHeaders;
    CURL* m_Curl = nullptr;

    mutable Mutex m_PartialData;          // guards m_Delegate (recursive)
    ConnectionDelegate m_Delegate;
    Thread m_Thread;                      // last: joined before the fields above go
};
}

void SetWWWReallocFunction(WWWReallocFunction function)
{
    s_Realloc.store(function, std::memory_order_release);
}

WWWBufferCopyCounts GetWWWBufferCopyCounts()
{
    WWWBufferCopyCounts counts;
    counts.appended = s_BytesAppended.load(std::memory_order_relaxed);
    counts.movedByGrowth = s_BytesMovedByGrowth.load(std::memory_order_relaxed);
    return counts;
}

WWW* CreateWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cached, int version, uint32_t crc)
{
    return new iPhoneWWW(url, postData, postLength, headers, cached, version, crc);
}
