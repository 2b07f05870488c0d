#pragma once
// The operations of the preload manager that load a level and that unload unused assets.
//
// PreloadLevelOperation: on the loading thread it reads the level's preload data and the whole
// shared-assets file of the level (integrated by the main thread a few milliseconds per frame),
// then the level file's own objects with fresh instance IDs into its after-load queue; on the
// main thread it hands the queue to the integration of its load mode. Every level load is one,
// the first level at start-up included.
//
// UnloadUnusedAssetsOperation: all its work is the unloading of unused assets, on the main
// thread while the loading thread waits, so that no threaded load runs meanwhile.
//
// Progress of a level load: 0 to 0.9 in proportion to the objects read, 0.9 while it waits for
// its main-thread part, 1 when that part has run.
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/AfterLoadQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <string>

enum LevelLoadMode : int32_t
{
    kLevelLoadSingle = 0,      // replace the current level
    kLevelLoadAdditive = 1,    // add the level to the current one
    kLevelLoadMainData = 2,    // the first level, stored in "mainData" with the global managers
};

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    // The weight of the loading-thread part in the progress.
    static constexpr float kLoadingProgress = 0.9f;

    // levelPath: the level's serialized file ("mainData", "level%d", or "BuildPlayer-%s" for a
    // level held in memory), never empty. preloadPath: its shared-assets file, whose path ID 1
    // is the level's PreloadData. Queues the operation and returns it with one reference, the
    // caller's (release it with Release).
    static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& preloadPath, int levelIndex,
                                            LevelLoadMode mode, bool mustCompleteImmediately);

    bool GetActivationAllowed() override { return m_ActivationAllowed.load(std::memory_order_acquire); }
    void SetActivationAllowed(bool allowed) override { m_ActivationAllowed.store(allowed, std::memory_order_release); }
    void LoadOnThread() override;
    void FinishOnMainThread() override;
    bool NeedsMainThreadFinish() override { return true; }
    bool MustCompleteImmediately() override { return m_MustCompleteImmediately; }

    const std::string& GetLevelPath() const { return m_LevelPath; }
    const std::string& GetPreloadPath() const { return m_PreloadPath; }
    int GetLevelIndex() const { return m_LevelIndex; }
    LevelLoadMode GetMode() const { return m_Mode; }
    // The instance IDs the level's PreloadData listed (filled on the loading thread).
    const dynamic_array<int32_t>& GetPreloadIDs() const { return m_PreloadIDs; }

protected:
    // Objects still in the queue (read but never integrated: the main-thread part did not run)
    // are deleted here; they were never registered.
    ~PreloadLevelOperation() override;

private:
    PreloadLevelOperation(const std::string& levelPath, const std::string& preloadPath, int levelIndex, LevelLoadMode mode,
                          bool mustCompleteImmediately);

    // Loading thread: the path IDs of the level file to read, in their stored order.
    void ListLevelObjects(dynamic_array<int32_t>& pathIDs);

    std::atomic<bool> m_ActivationAllowed{true};
    dynamic_array<int32_t> m_PreloadIDs;
    int m_LevelIndex;
    std::string m_LevelPath;
    std::string m_PreloadPath;
    LevelLoadMode m_Mode;
    bool m_MustCompleteImmediately;
    // Filled by the loading thread at the end of its part, consumed by the main-thread part.
    AfterLoadQueue m_AfterLoadQueue;
    bool m_QueueIntegrated = false;
};

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Queues the operation and returns it with one reference, the caller's.
    static UnloadUnusedAssetsOperation* Create();

    void LoadOnThread() override {}
    void FinishOnMainThread() override;
    bool NeedsMainThreadFinish() override { return true; }

protected:
    ~UnloadUnusedAssetsOperation() override = default;

private:
    UnloadUnusedAssetsOperation() = default;
};
