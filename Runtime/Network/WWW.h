#pragma once
// One web download (HTTP or HTTPS): a GET, or a POST with a body and extra headers. The request
// runs off the main thread; the main thread polls IsDone and then reads the error, the response
// headers and the bytes. Reference counted: the creator retains it once, and the last Release
// deletes it (aborting a transfer still running). Retain and Release may come from any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class WWW
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    void Retain();
    // Deletes the download when this was the last reference.
    void Release();

    // The received bytes; complete only once IsDone is true (valid until the last Release).
    virtual const uint8_t* GetData() const = 0;
    virtual size_t GetSize() const = 0;
    // Tells a running transfer to stop; nothing once it finished. It then finishes with an error.
    virtual void Cancel() = 0;
    // The transfer ended: with the whole body, or with an error text.
    virtual bool IsDone() const = 0;
    // The error text ("404 Not Found", the transport's message), empty for none. Once IsDone.
    virtual std::string GetError() const = 0;
    // The final response's headers, one line each: name, ": ", value, "\n".
    virtual std::string GetResponseHeaders() const = 0;
    virtual const std::string& GetUrl() const = 0;

protected:
    WWW() = default;
    virtual ~WWW() = default;

private:
    std::atomic<int> m_Counter{0};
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

// Creates a download and starts it. postData with postLength > 0: a POST of those bytes with
// "Content-Length" and then the headers in map order; otherwise (postLength -1 or 0) a plain
// GET without extra headers. cached, version and crc ask for the download cache (not kept by
// this back end: the request is made as an ordinary one). The result is not retained yet.
WWW* CreateWWW(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cached, int version, uint32_t crc);
