#pragma once
// Stand-in for what the player uses of the platform services: the touch input's start, per-frame
// mouse emulation and shutdown, the on-screen keyboard, the queue of messages native code sends
// to named game objects, and the queue of platform results for scripts. Nothing feeds these
// queues yet and no keyboard opens. The platform-services area replaces this file.

namespace iPhoneInput
{
    inline void Init() {}
    inline void Shutdown() {}
    // Touches into the input manager's mouse position, delta and buttons (once per repaint).
    inline void UpdateMouseEmulation() {}
}

namespace TouchScreenKeyboard
{
    inline void CreateDelegate() {}
    inline void CloseIfOpen() {}
}

class SendMessageQueue
{
};

inline SendMessageQueue& GetSendMessageQueue()
{
    static SendMessageQueue queue;
    return queue;
}

// Delivers the queued messages to their game objects.
inline void ProcessSendMessageQueue(SendMessageQueue& /*queue*/) {}

namespace GameCenter
{
    // Delivers the oldest queued platform result to its script method (at most one).
    inline void ExecuteQueuedCallback() {}
}
