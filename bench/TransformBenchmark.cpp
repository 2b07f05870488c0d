// World matrices of a 10,000-node hierarchy (fan-out 3, depth 8) after the root moved: every
// node asks for its local-to-world matrix, which recomputes from the nearest cached ancestor and
// caches each level on the way. The baseline computes each node's matrix without a cache, by
// multiplying the local matrices up to the root with the same 4x4 kernel. Prints nanoseconds
// per node (median of several passes, the two paths interleaved) for nodes asked parents first
// and leaves first, and the ratios.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/GameObjects/TagManager.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Math/MatrixKernels.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
    constexpr int kNodeCount = 10000;
    constexpr int kFullTreeCount = 9841;      // 1 + 3 + ... + 3^8: depth 8 complete
    constexpr int kFirstDepth7 = 1093;        // first node index at depth 7
    constexpr int kPasses = 41;

    int ParentOf(int i)
    {
        if (i == 0)
            return -1;
        if (i < kFullTreeCount)
            return (i - 1) / 3;
        return kFirstDepth7 + (i - kFullTreeCount);   // the rest hang at depth 8 too
    }

    Transform* MakeNode(Transform* parent, int i)
    {
        GameObject* gameObject = static_cast<GameObject*>(CreateObjectOfClass(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        Transform* transform = static_cast<Transform*>(CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        if (parent != nullptr)
            transform->SetParent(parent, 0);
        const float a = 0.01F * static_cast<float>(i % 97);
        transform->SetLocalPosition(Vector3f(std::sin(a), 0.5F, std::cos(a)));
        transform->SetLocalRotation(Quaternionf(0.0F, std::sin(a * 0.5F), 0.0F, std::cos(a * 0.5F)));
        if (i % 5 == 0)
            transform->SetLocalScale(Vector3f(1.0F, 1.1F, 0.9F));
        return transform;
    }

    // Without a cache: the chain of local matrices, this transform first.
    void UncachedWorldMatrix(Transform* transform, Matrix4x4f& out)
    {
        transform->GetLocalMatrix(out);
        Matrix4x4f local;
        for (Transform* t = transform->GetParent(); t != nullptr; t = t->GetParent())
        {
            t->GetLocalMatrix(local);
            MultiplyMatrices4x4Neon(local.GetPtr(), out.GetPtr(), out.GetPtr());
        }
    }

    double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
}

int main()
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    CallPostInitializeClassCallbacks();
    GetMessageHandler().InheritHandlers();

    std::vector<Transform*> nodes;
    nodes.reserve(kNodeCount);
    for (int i = 0; i < kNodeCount; ++i)
        nodes.push_back(MakeNode(ParentOf(i) >= 0 ? nodes[ParentOf(i)] : nullptr, i));
    int maxDepth = 0;
    for (Transform* t : nodes)
        maxDepth = std::max(maxDepth, t->GetHierarchyDepth());
    std::vector<Transform*> leavesFirst(nodes.rbegin(), nodes.rend());

    float sink = 0.0F;
    Matrix4x4f matrix;
    for (int order = 0; order < 2; ++order)
    {
        const std::vector<Transform*>& asked = order == 0 ? nodes : leavesFirst;
        std::vector<double> cachedTimes;
        std::vector<double> uncachedTimes;
        for (int pass = 0; pass < kPasses; ++pass)
        {
            for (int which = 0; which < 2; ++which)
            {
                const bool cached = (which == 0) == (pass % 2 == 0);
                // Moving the root invalidates every cache (outside the timing).
                nodes[0]->SetPosition(Vector3f(0.001F * static_cast<float>(pass), 0.0F, 0.0F));
                const auto start = std::chrono::steady_clock::now();
                if (cached)
                    for (Transform* t : asked)
                    {
                        t->GetLocalToWorldMatrix(matrix);
                        sink += matrix[12];
                    }
                else
                    for (Transform* t : asked)
                    {
                        UncachedWorldMatrix(t, matrix);
                        sink += matrix[12];
                    }
                const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kNodeCount;
                (cached ? cachedTimes : uncachedTimes).push_back(ns);
            }
        }
        const double cached = Median(cachedTimes);
        const double uncached = Median(uncachedTimes);
        std::printf("world matrices after moving the root, %d nodes, depth %d, %s: cached %.1f ns/node, uncached chain %.1f ns/node, ratio %.2fx\n",
                    kNodeCount, maxDepth, order == 0 ? "parents first" : "leaves first", cached, uncached, uncached / cached);
    }
    std::printf("(checksum %g)\n", static_cast<double>(sink));
    return 0;
}
