#pragma once
// Stand-in for the animation system's rotation curve as clips hold it: keys of (time, value,
// in-slope, out-slope), the wrap modes before the first and after the last key, the path of the
// transform it drives, and the two evaluation caches that a wrap-mode change invalidates. The
// animation area replaces this file with its own curve (evaluation included).
#include "Runtime/Math/Quaternion.h"

#include <string>
#include <vector>

struct KeyframeQuaternion
{
    float time = 0.0f;                           // seconds
    Quaternionf value = Quaternionf::identity;
    Quaternionf inSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);   // per second, four components
    Quaternionf outSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
};

class QuaternionCurve
{
public:
    // One evaluation cache: the key interval last evaluated (index -1: none).
    struct Cache
    {
        int index = -1;
        float time = 0.0f;
    };

    std::vector<KeyframeQuaternion>& GetKeys() { return m_Keys; }
    const std::vector<KeyframeQuaternion>& GetKeys() const { return m_Keys; }

    // Wrap modes (the managed WrapMode numbers); a change should be followed by InvalidateCache.
    int GetPreInfinity() const { return m_PreInfinity; }
    int GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int mode) { m_PreInfinity = mode; }
    void SetPostInfinity(int mode) { m_PostInfinity = mode; }

    const std::string& GetPath() const { return m_Path; }
    void SetPath(const std::string& path) { m_Path = path; }

    // Resets both evaluation caches.
    void InvalidateCache() { m_Cache = Cache(); m_ClampCache = Cache(); }
    const Cache& GetCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }
    // For tests of callers that must invalidate: marks both caches as used.
    void SetCachesForTests(const Cache& cache) { m_Cache = cache; m_ClampCache = cache; }

private:
    std::vector<KeyframeQuaternion> m_Keys;
    int m_PreInfinity = 0;
    int m_PostInfinity = 0;
    std::string m_Path;
    Cache m_Cache;
    Cache m_ClampCache;
};
