#pragma once
// AssetBundleCreateOperation: the engine operation behind a script's AssetBundleCreateRequest.
// It records the instance ID of the bundle it made (0 while it has made none); the bundle's
// object is looked up again each time it is asked for, so a bundle destroyed since reads as
// none. Main thread only, like the scripts that read it.
#include "Runtime/Misc/AsyncOperation.h"

#include <cstdint>

class AssetBundleCreateOperation : public AsyncOperation
{
public:
    // Finishes the operation with the bundle's instance ID (0: it made none).
    void Complete(int32_t assetBundleInstanceID)
    {
        m_AssetBundleInstanceID = assetBundleInstanceID;
        m_Finished = true;
    }
    int32_t GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }

    bool IsFinished() override { return m_Finished; }
    float GetProgress() override { return m_Finished ? 1.0f : 0.0f; }

private:
    int32_t m_AssetBundleInstanceID = 0;
    bool m_Finished = false;
};
