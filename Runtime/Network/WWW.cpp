#include "Runtime/Network/WWW.h"

#include "PlatformDependent/CommonWebPlugin/MirelWebStream.h"
#include "Runtime/GameCode/CallDelayed.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{
std::atomic<long> s_StallSeconds{kDefaultWWWStallSeconds};

// A container header longer than this is not read as one: the bytes are plain data. (The header
// is parsed again over all bytes so far at each piece until it is whole.)
const size_t kMaxStreamHeaderBytes = 1u << 20;

// Whether the bytes can still be the start of a container: they agree with one of the two
// signatures (with its terminating zero) as far as they go. Plain data is told apart at once.
bool CouldBeContainer(const uint8_t* data, size_t size)
{
    static const char kSignatures[2][9] = {{'M', 'i', 'r', 'e', 'l', 'W', 'e', 'b', 0}, {'M', 'i', 'r', 'e', 'l', 'R', 'a', 'w', 0}};
    const size_t compared = size < 9 ? size : 9;
    for (const char* signature : kSignatures)
        if (std::memcmp(data, signature, compared) == 0)
            return true;
    return false;
}

// Holds the partial-data lock of a download for a scope.
class PartialDataLock
{
public:
    explicit PartialDataLock(WWW& www) : m_WWW(www) { m_WWW.LockPartialData(); }
    ~PartialDataLock() { m_WWW.UnlockPartialData(); }
    PartialDataLock(const PartialDataLock&) = delete;
    PartialDataLock& operator=(const PartialDataLock&) = delete;

private:
    WWW& m_WWW;
};
}

void SetWWWStallSeconds(long seconds)
{
    s_StallSeconds.store(seconds < 1 ? 1 : seconds, std::memory_order_relaxed);
}

long GetWWWStallSeconds()
{
    return s_StallSeconds.load(std::memory_order_relaxed);
}

WWW::WWW(bool cached, int version, uint32_t crc)
    : m_StreamHeader(new WebStreamHeader())
    , m_Cached(cached)
    , m_Version(version)
    , m_CRC(crc)
{
}

WWW::~WWW()
{
    if (MirelWebStream* stream = m_WebStream.exchange(nullptr))
        stream->Release();
    delete m_StreamHeader;
}

void WWW::Retain()
{
    m_Counter.fetch_add(1, std::memory_order_relaxed);
}

void WWW::Release()
{
    // The counter starts at 0 and the creator's first Retain makes it 1.
    if (m_Counter.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        delete this;
}

bool WWW::IsDone() const
{
    if (MirelWebStream* stream = GetWebStream())
        return stream->IsCompleted() || stream->HasError();
    return IsDownloadingDone();
}

void WWW::WaitForWebStream()
{
    if (MirelWebStream* stream = GetWebStream())
        stream->StopAndUpdate();
}

void WWW::SetThreadPriority(int priority)
{
    m_ThreadPriority.store(priority, std::memory_order_relaxed);
    if (MirelWebStream* stream = GetWebStream())
        stream->SetWorkerPriority(priority);
}

uint32_t WWW::GetExpectedSize() const
{
    WWW& self = const_cast<WWW&>(*this);
    PartialDataLock lock(self);
    if (m_ExpectedContentLength != 0)
        return m_ExpectedContentLength;
    if (m_StreamHeader->parsed)
        return m_StreamHeader->completeSize;
    return 0;
}

void WWW::FeedWebStream(bool finished)
{
    PartialDataLock lock(*this);
    const uint8_t* data = GetPartialData();
    const size_t size = GetPartialSize();
    if (!m_HeaderExamined && size > 0 && !CouldBeContainer(data, size))
        m_HeaderExamined = true;
    if (!m_HeaderExamined && size > 0)
    {
        switch (MirelWebStream::ParseHeader(*m_StreamHeader, data, data + size))
        {
        case MirelWebStream::kParseInvalid:
            m_HeaderExamined = true;
            break;
        case MirelWebStream::kParseComplete:
        {
            MirelWebStream* stream = m_Cached ? new MirelWebStream(GetUrl().c_str(), m_Version, m_CRC) : new MirelWebStream(nullptr, 0, m_CRC);
            stream->SetWorkerPriority(m_ThreadPriority.load(std::memory_order_relaxed));
            stream->Retain();
            m_WebStream.store(stream, std::memory_order_release);
            m_HeaderExamined = true;
            break;
        }
        case MirelWebStream::kParseNeedMoreData:
            // All data arrived and it never made a whole header, or the header would be
            // longer than any container's: plain data.
            if (finished || size > kMaxStreamHeaderBytes)
                m_HeaderExamined = true;
            break;
        }
    }
    if (MirelWebStream* stream = GetWebStream())
    {
        const size_t fed = std::min<size_t>(m_BytesFed, size);
        stream->AddData(size > fed ? data + fed : nullptr, size - fed, finished);
        m_BytesFed = static_cast<uint32_t>(size);
    }
}

double WWW::Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

float WWW::EstimateTimeLeft(size_t size, size_t expectedSize, double startTime)
{
    const double elapsed = std::max(Now() - startTime, 0.1);
    const double speed = static_cast<double>(size) / elapsed;
    const double remaining = expectedSize > size ? static_cast<double>(expectedSize - size) : 0.0;
    if (remaining == 0.0)
        return 0.0f;
    return static_cast<float>(remaining / speed);
}

// ---- Coroutines waiting for a download ------------------------------------------------------

namespace
{
struct AsyncWait
{
    WWW* operation;
    WWWContinuation* continuation;
    void* userData;
    WWWUserDataCleanup* cleanup;
};

bool IsThisWait(void* userData, void* matchData)
{
    return userData == matchData;
}

void CheckAsyncWait(Object* object, void* userData)
{
    AsyncWait* wait = static_cast<AsyncWait*>(userData);
    if (wait->operation != nullptr && !wait->operation->IsDone())
        return;
    wait->continuation(object, wait->userData);
    GetDelayedCallManager().CancelCalls(object, &CheckAsyncWait, &IsThisWait, wait);
}

void CleanupAsyncWait(void* userData)
{
    AsyncWait* wait = static_cast<AsyncWait*>(userData);
    if (wait->operation != nullptr)
        wait->operation->Release();
    if (wait->cleanup != nullptr)
        wait->cleanup(wait->userData);
    delete wait;
}
}

void CallWhenAsyncOperationDone(WWW* operation, WWWContinuation* continuation, Object* object, void* userData, WWWUserDataCleanup* cleanup)
{
    if (operation != nullptr)
        operation->Retain();
    AsyncWait* wait = new AsyncWait{operation, continuation, userData, cleanup};
    // Repeats every frame (rate -1: each pass) from the next one on.
    GetDelayedCallManager().ScheduleCall(&CheckAsyncWait, object, 0.0f, wait, -1.0f, &CleanupAsyncWait, kRunDynamicFrameRate | kWaitForNextFrame);
}
