/*
 * Lets the audio kit read a download as though it were a file, while its bytes are still arriving.
 * Open finds the AudioWebStream in the user data, estimates the total size and hands the kit a
 * heap record; Read and Seek move that record's position, and Close deletes it. The record holds a
 * plain pointer, so the stream must outlive its open handles.
 */
#include "Runtime/Audio/AudioWebStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// One open of a web stream by the kit: where it reads, and the size it was told.
struct WebStreamHandle
{
    AudioWebStream* stream;
    uint64_t position;
    uint64_t fileSize;
    bool streaming;
};

// Unlocks on every path out of a scope, including the early not-ready returns.
class StreamLock
{
public:
    explicit StreamLock(AudioWebStream& stream) : m_Stream(stream) { m_Stream.Lock(); }
    ~StreamLock() { m_Stream.Unlock(); }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    AudioWebStream& m_Stream;
};
} // namespace

FMOD::Result WWWStreamOpen(const char* name, int, unsigned* fileSize, void** handle, void** userData)
{
    AudioWebStream* stream = userData != nullptr ? static_cast<AudioWebStream*>(*userData) : nullptr;
    if (stream == nullptr || fileSize == nullptr || handle == nullptr)
        return FMOD::kErrInvalidParam;
    StreamLock lock(*stream);
    const size_t received = stream->GetReceivedBytes();
    const float progress = stream->GetProgress();
    // The size can't be estimated yet. The negated comparison also catches a NaN progress.
    if (received == 0 || !(progress > 0.0f))
        return FMOD::kErrNotReady;
    // The estimated total; a progress beyond 1 or an estimate past 4 GiB keeps what is known.
    const double estimate = double(received) / double(std::min(progress, 1.0f));
    // 1000 bytes at progress 0.25 give a size of 4000. The next line keeps it from falling below
    // what has already arrived.
    uint64_t size = estimate < 4294967295.0 ? uint64_t(estimate) : uint64_t(0xffffffffu);
    size = std::max<uint64_t>(size, std::min<uint64_t>(received, 0xffffffffu));
    const bool streaming = name != nullptr && std::strcmp(name, kWebStreamStreamingName) == 0;
    WebStreamHandle* record = new (std::nothrow) WebStreamHandle{stream, 0, size, streaming};
    if (record == nullptr)
        return FMOD::kErrMemory;
    *fileSize = unsigned(record->fileSize);
    *handle = record;
    return FMOD::kOK;
}

FMOD::Result WWWStreamClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD::kErrInvalidParam;
    delete static_cast<WebStreamHandle*>(handle);
    return FMOD::kOK;
}

FMOD::Result WWWStreamRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void*)
{
    WebStreamHandle* record = static_cast<WebStreamHandle*>(handle);
    // Cleared before the checks, so a refused read reports no bytes.
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (record == nullptr || record->stream == nullptr || buffer == nullptr || bytesRead == nullptr)
        return FMOD::kErrInvalidParam;
    StreamLock lock(*record->stream);
    const uint64_t received = record->stream->GetReceivedBytes();
    // A seek may have gone past the received bytes, since it is checked against the estimate only.
    if (received < record->position)
        return FMOD::kErrNotReady;
    const uint64_t copied = std::min<uint64_t>(received - record->position, size);
    if (copied > 0)
        std::memcpy(buffer, record->stream->GetData() + record->position, size_t(copied));
    record->position += copied;
    *bytesRead = unsigned(copied);
    // Asked for 4096 with 1000 available, it delivers 1000 and reports end of file.
    return copied < size ? FMOD::kErrEndOfFile : FMOD::kOK;
}

FMOD::Result WWWStreamSeek(void* handle, unsigned position, void*)
{
    WebStreamHandle* record = static_cast<WebStreamHandle*>(handle);
    if (record == nullptr)
        return FMOD::kErrInvalidParam;
    // Seeking exactly to the end is allowed.
    if (record->streaming || position > record->fileSize)
        return FMOD::kErrCannotSeek;
    record->position = position;
    return FMOD::kOK;
}
