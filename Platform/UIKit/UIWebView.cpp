/*
 * Loads a web page on a worker thread and brings the result back to the main run loop; it also
 * decides when a button's action runs. LoadRequest starts the thread, Fetch does the blocking
 * transfer with libcurl, and the posted item calls Finished, which stores the page and tells the
 * delegate. Worker and view share the Load, whose cancelled flag stops the transfer and silences
 * an item already posted. Cancel waits for the thread, so it has ended before the view goes away
 * or loads again.
 */
#include "Platform/UIKit/UIWebView.h"

#include "Platform/Foundation/RunLoop.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <thread>

// A load runs on its own thread; it ends with one item posted to the main run loop, which does
// nothing once the view cancelled it (the view is then gone or loading something else).
struct UIWebView::Load
{
    std::atomic<bool> cancelled {false};
    std::thread thread;
};

namespace
{
constexpr size_t kMaximumPageBytes = 16u << 20;

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    std::string& body = *static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // Checked before appending: a body of exactly 16777216 bytes passes, one byte more does not.
    if (body.size() + bytes > kMaximumPageBytes)
        return 0;   // ends the transfer with a write error
    body.append(data, bytes);
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero result makes libcurl abort the transfer, which lets the join in Cancel return
    // early.
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

bool IsWebScheme(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return scheme == "http" || scheme == "https";
}

// The page at url, or false with the transport's description (a status of 400 and above counts
// as a failure, described by its number).
bool Fetch(const std::string& url, std::atomic<bool>& cancelled, std::string& body, std::string& description)
{
    // Web views can fetch on several threads at once, and libcurl's global setup must run once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
    {
        description = "The request could not be set up.";
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same schemes, because IsWebScheme looked at the first URL alone.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for timeouts, which does not suit a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancelled);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK)
    {
        description = curl_easy_strerror(result);
        return false;
    }
    if (status >= 400)
    {
        description = "The server answered " + std::to_string(status) + ".";
        return false;
    }
    return true;
}
} // namespace

UIWebView::UIWebView(const CGRect& frame) : UIView(frame) {}

UIWebView::~UIWebView()
{
    Cancel();
}

void UIWebView::Cancel()
{
    if (m_Load == nullptr)
        return;
    // The flag comes first, or the join would wait for the whole transfer. The join comes before
    // the reset, as destroying a joinable std::thread ends the program.
    m_Load->cancelled = true;
    if (m_Load->thread.joinable())
        m_Load->thread.join();
    m_Load.reset();
    m_Loading = false;
}

void UIWebView::LoadRequest(const std::string& url)
{
    Cancel();
    m_URL = url;
    m_Loading = true;
    if (delegate != nullptr)
        delegate->WebViewDidStartLoad(*this);
    auto load = std::make_shared<Load>();
    m_Load = load;
    if (!IsWebScheme(url))
    {
        // Posted rather than called, so the failure arrives after LoadRequest has returned and
        // Cancel can still drop it.
        RunLoop::GetMain().Perform([this, load] {
            if (!load->cancelled)
                Finished(false, std::string(), "The URL's scheme is not supported.");
        });
        return;
    }
    load->thread = std::thread([this, load, url] {
        std::string body, description;
        const bool ok = Fetch(url, load->cancelled, body, description);
        // The check runs on the main thread, as Cancel does, so a load cannot be cancelled between
        // it and Finished.
        RunLoop::GetMain().Perform([this, load, ok, body = std::move(body), description = std::move(description)] {
            if (!load->cancelled)
                Finished(ok, body, description);
        });
    });
}

void UIWebView::Finished(bool ok, const std::string& body, const std::string& description)
{
    if (m_Load != nullptr && m_Load->thread.joinable())
        m_Load->thread.join();
    // Cleared before the delegate is told, so that it can start another load from its callback.
    m_Load.reset();
    m_Loading = false;
    if (ok)
        m_Page = body;
    if (delegate == nullptr)
        return;
    if (ok)
        delegate->WebViewDidFinishLoad(*this);
    else
        delegate->WebViewDidFailLoadWithError(*this, description);
}

void UIWebView::LoadHTMLString(const std::string& html, const std::string& baseURL)
{
    // A pending load would otherwise replace this page when it finished.
    Cancel();
    m_Page = html;
    m_URL = baseURL;
}

void UIButton::SendActions()
{
    if (touchUpInside)
        touchUpInside();
}

void UIButton::TouchesBegan(const UITouchSet&, const UIEvent&)
{
    m_Tracking = true;
}

void UIButton::TouchesEnded(const UITouchSet& touches, const UIEvent&)
{
    if (!m_Tracking)
        return;
    m_Tracking = false;
    // Touches arrive in the window's points; the button's frame is in its window's.
    const CGRect& frame = GetFrame();
    for (const UITouch& touch : touches)
    {
        // The right and bottom edges are outside: with x 10 and width 100, 109 hits and 110 does
        // not.
        if (touch.x >= frame.x && touch.y >= frame.y && touch.x < frame.x + frame.width && touch.y < frame.y + frame.height)
        {
            SendActions();
            return;
        }
    }
}
