#pragma once
// AsyncOperation: the reference-counted base of every operation that finishes later than the
// call that started it (level and asset loads, authorization requests).
//
// Ownership: the creator holds the first reference; every further holder (the preload queue, a
// script's managed wrapper) takes its own with Retain. Retain and Release may be called from
// any thread; the last Release deletes the operation on the thread that made it.
//
// A script that waits for the operation in a coroutine registers one completion callback (which
// resumes the coroutine) and one cleanup callback (which releases the coroutine's data) through
// SetCoroutineCallback; the scripting bridge supplies both. Without a registration the
// operation completes silently. The callbacks run on the main thread only.
#include "Runtime/Threads/Mutex.h"

#include <cstdint>

class Object;

class AsyncOperation
{
public:
    // Resumes the waiter: (the waiting object, the user data).
    typedef void (*CoroutineCallback)(Object* object, void* userData);
    // Releases the user data.
    typedef void (*CoroutineCleanup)(void* userData);

    // One reference, the creator's.
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    void Retain();
    // Drops one reference; the operation deletes itself when none is left (after the mutex is
    // released, on the calling thread).
    void Release();
    int32_t GetReferenceCount();

    // Registers the waiter. object: the object that owns the coroutine, or null; only its
    // instance ID is kept, so an object destroyed before completion is simply not called.
    void SetCoroutineCallback(CoroutineCallback callback, Object* object, void* userData, CoroutineCleanup cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }

    // Main thread, when the operation completes. With a registered callback: looks up the
    // waiting object again (in memory, else through the persistent manager) and calls the
    // callback when it exists (not at all when no object was given); then, in every case, runs
    // the cleanup and forgets the registration, so a second call does nothing.
    void InvokeCoroutine();
    // Main thread, when the operation ends without resuming the waiter: runs the cleanup of a
    // registered callback and forgets the registration.
    void CleanupCoroutine();

    virtual bool IsFinished() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetActivationAllowed() { return true; }
    virtual void SetActivationAllowed(bool) {}

protected:
    // Only Release deletes an operation.
    virtual ~AsyncOperation() = default;

private:
    int32_t m_ReferenceCount = 1;       // guarded by m_Mutex
    Mutex m_Mutex;
    // The waiter's registration; main thread only.
    CoroutineCallback m_CoroutineCallback = nullptr;
    CoroutineCleanup m_CoroutineCleanup = nullptr;
    void* m_CoroutineUserData = nullptr;
    int32_t m_WaitingInstanceID = 0;    // 0: no waiting object
};
