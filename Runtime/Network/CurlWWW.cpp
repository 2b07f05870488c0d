// The download back end on this platform: one libcurl transfer per download, on a thread of its
// own. The transfer thread appends the body and the header lines under the download's lock and
// sets the finished flag last; the main thread reads the results once it sees that flag.
// Certificates and host names of HTTPS servers are checked (libcurl's defaults, set explicitly).
#include "Runtime/Network/WWW.h"

#include "Runtime/Network/ResponseHeaders.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Logging.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// The platform's request timeout for setting up a connection, in seconds.
const long kConnectTimeoutSeconds = 60;
// Redirects followed before the request fails.
const long kMaxRedirects = 20;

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

class CurlWWW final : public WWW
{
public:
    CurlWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers)
        : m_Url(url != nullptr ? url : "")
    {
        if (postData != nullptr && postLength > 0)
        {
            m_Body.assign(postData, postData + postLength);
            m_Post = true;
            char length[32];
            std::snprintf(length, sizeof(length), "Content-Length: %d", postLength);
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
        if (!m_Thread.Run(&CurlWWW::ThreadEntry, this))
            Finish("The download thread could not be started");
    }

    ~CurlWWW() override
    {
        // Nobody reads the result any more: stop a transfer that still runs.
        m_Aborted.store(true, std::memory_order_release);
        m_Thread.WaitForExit(true);
    }

    const uint8_t* GetData() const override { return m_Data.data(); }
    size_t GetSize() const override { return m_Received.load(std::memory_order_acquire); }

    void Cancel() override
    {
        if (!IsDone())
            m_Aborted.store(true, std::memory_order_release);
    }

    bool IsDone() const override { return m_Finished.load(std::memory_order_acquire); }

    std::string GetError() const override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Error;
    }

    std::string GetResponseHeaders() const override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_ResponseHeaders.GetText();
    }

    const std::string& GetUrl() const override { return m_Url; }

private:
    static int ThreadEntry(void* self)
    {
        static_cast<CurlWWW*>(self)->Perform();
        return 0;
    }

    void Perform()
    {
        InitializeCurlOnce();
        CURL* curl = curl_easy_init();
        if (curl == nullptr)
        {
            Finish("The download could not be set up");
            return;
        }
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
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transportError);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CurlWWW::OnHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlWWW::OnBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CurlWWW::OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        if (m_Post)
        {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, m_Body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Body.size()));
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
        }

        const CURLcode result = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // No overall time limit is set: a time-out once connected is the stall window's.
        curl_off_t connectMicroseconds = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectMicroseconds);
        const bool stalled = result == CURLE_OPERATION_TIMEDOUT && connectMicroseconds > 0;
        curl_off_t contentLength = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
        curl_easy_cleanup(curl);
        curl_slist_free_all(headerList);

        if (m_Aborted.load(std::memory_order_acquire))
            Finish("The download was cancelled");
        else if (status != 0 && status != 200)
            Finish(StatusError(status));
        else if (stalled)
            Finish(StalledError(contentLength));
        else if (result != CURLE_OK)
            Finish(transportError[0] != '\0' ? transportError : curl_easy_strerror(result));
        else
            Finish("");
    }

    // "<code> <reason phrase>" of the final response, as its status line gave it.
    std::string StatusError(long status)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        char code[24];
        std::snprintf(code, sizeof(code), "%ld", status);
        const std::string& reason = m_ResponseHeaders.GetReason();
        return reason.empty() ? std::string(code) : std::string(code) + " " + reason;
    }

    // A stalled transfer reports what the same server would have caused by closing the
    // connection at that point (the transport's own texts), so that scripts see one error for a
    // body that stopped coming, whether the server hung up or went silent.
    std::string StalledError(curl_off_t contentLength)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_ResponseHeaders.GetStatus() == 0)
            return "Empty reply from server";
        const curl_off_t received = static_cast<curl_off_t>(m_Data.size());
        if (contentLength < 0 || contentLength < received)
            return "transfer closed with outstanding read data remaining";
        char text[96];
        std::snprintf(text, sizeof(text), "transfer closed with %lld bytes remaining to read",
                      static_cast<long long>(contentLength - received));
        return text;
    }

    void Finish(const std::string& error)
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Error = error;
        }
        m_Finished.store(true, std::memory_order_release);
    }

    // One header line of a response, with its line end.
    static size_t OnHeader(char* text, size_t size, size_t count, void* user)
    {
        CurlWWW& self = *static_cast<CurlWWW*>(user);
        const size_t length = size * count;
        std::lock_guard<std::mutex> lock(self.m_Lock);
        self.m_ResponseHeaders.AddLine(text, length);
        return length;
    }

    // A piece of the body. Only a 200 response delivers one: anything else stops here.
    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        CurlWWW& self = *static_cast<CurlWWW*>(user);
        const size_t length = size * count;
        if (self.m_Aborted.load(std::memory_order_acquire))
            return 0;
        std::lock_guard<std::mutex> lock(self.m_Lock);
        if (self.m_ResponseHeaders.GetStatus() != 200)
            return 0;
        self.m_Data.insert(self.m_Data.end(), reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length);
        self.m_Received.store(self.m_Data.size(), std::memory_order_release);
        return length;
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<CurlWWW*>(user)->m_Aborted.load(std::memory_order_acquire) ? 1 : 0;
    }

    const std::string m_Url;
    std::vector<uint8_t> m_Body;
    bool m_Post = false;
    std::vector<std::string> m_RequestHeaders;

    mutable std::mutex m_Lock;            // guards the fields below up to m_Received
    std::vector<uint8_t> m_Data;          // the body; written by the transfer thread only
    ResponseHeaders m_ResponseHeaders;
    std::string m_Error;
    std::atomic<size_t> m_Received{0};
    std::atomic<bool> m_Finished{false};  // set last by the transfer thread
    std::atomic<bool> m_Aborted{false};
    Thread m_Thread;                      // last: joined before the fields above go
};
}

WWW* CreateWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cached, int version, uint32_t crc)
{
    (void)cached;
    (void)version;
    (void)crc;
    return new CurlWWW(url, postData, postLength, headers);
}
