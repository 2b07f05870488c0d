#pragma once
// A web download that feeds an audio clip, as the audio system sees it: bytes that arrive over
// time, and how far the download has come. Implemented by the download; Lock guards the data
// pointer and the byte count while the download thread appends. The kit's file callbacks below
// read it on the kit's threads (the creating thread, and the mixer thread for a stream).
#include "Platform/FMOD/AudioKit.h"

#include <cstddef>
#include <cstdint>

class AudioWebStream
{
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Under the lock: the bytes received so far and their count.
    virtual const uint8_t* GetData() = 0;
    virtual size_t GetReceivedBytes() = 0;
    // From 0 to 1; 1 once every byte has arrived.
    virtual float GetProgress() = 0;

protected:
    ~AudioWebStream() = default;
};

// The name the creation passes to the open callback: whether the sound streams (a streaming
// web clip never seeks).
inline constexpr const char* kWebStreamStreamingName = "streaming";
inline constexpr const char* kWebStreamWholeName = "whole";

// Kit file callbacks over an AudioWebStream (the callbacks' user data). Answers: 37 without a
// stream or handle, 54 before the bytes have arrived, 22 at the end of what has arrived, 20 for
// a refused seek.
// Open: the file size is the received count over the progress (the estimated total).
FMOD::Result WWWStreamOpen(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
FMOD::Result WWWStreamClose(void* handle, void* userData);
FMOD::Result WWWStreamRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData);
FMOD::Result WWWStreamSeek(void* handle, unsigned position, void* userData);
