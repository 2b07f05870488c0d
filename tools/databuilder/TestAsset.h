#pragma once
// TestAsset: a small asset class for fixtures, tests and benchmarks of the loading path. It is
// not one of the player's classes: a test process registers it (RegisterTestAssetClass), before
// or after the class registry is initialised, under class ID kTestAssetClassID.
//
// Fields: the name, an int, a float, a reference to another object and an array of ints. It
// counts its AfterLoad calls by mode and its loading-thread step, so tests can see both.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

// Free in the player's class table (below the class count of 221).
constexpr int kTestAssetClassID = 210;

class TestAsset : public NamedObject
{
public:
    static constexpr int kClassID = kTestAssetClassID;

    TestAsset(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    void AfterLoad(AfterLoadMode mode) override;
    void AfterLoadOnLoadingThread() override
    {
        ++m_LoadingThreadCalls;
        // Loading-thread steps run one at a time, under the persistent manager's main mutex: a
        // plain read and write of the count, not a locked increment. A real asset's step does
        // its own object's work; the benchmarks measure the load, not a shared counter.
        s_LoadingThreadCount.store(s_LoadingThreadCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

    int32_t m_Value = 0;
    float m_Scale = 1.0f;
    PPtr<Object> m_Other;
    dynamic_array<int32_t> m_Numbers;

    int m_AfterLoadCalls[9] = {};
    int m_LoadingThreadCalls = 0;
    // Every AfterLoad of any TestAsset, in order, from any thread.
    static std::atomic<int> s_AfterLoadCount;
    // Every loading-thread step of any TestAsset: the objects read on the loading thread. Written
    // only under the persistent manager's main mutex; read from any thread.
    static std::atomic<int> s_LoadingThreadCount;
};

// Enters TestAsset into the class callback table; call before Object::InitializeAllClasses.
void RegisterTestAssetClass();
// A TestAsset made from code (run-time instance ID, registered).
TestAsset* NewTestAsset(int32_t value);
