#pragma once
// Runs a call on a thread with a small fixed stack and waits for it: a walk whose stack use grew
// with the depth of a hierarchy overflows it (the test process dies), a walk that keeps its own
// stack in memory returns. Assertions belong after the call, on the test's own thread.
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace SmallStackThread
{
constexpr size_t kStackBytes = 512 * 1024;

inline bool Run(const std::function<void()>& call, size_t stackBytes = kStackBytes)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    std::function<void()> body = call;
    auto entry = [](void* argument) -> void* {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    const bool started = pthread_create(&thread, &attributes, entry, &body) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        return false;
    pthread_join(thread, nullptr);
    return true;
}
}
