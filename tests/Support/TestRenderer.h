#pragma once
// A mesh renderer whose local bounds a test sets, on a real game object with a transform, and
// that records its visibility calls ("visible <name>", "invisible <name>"). Made with a run-time
// ID; MakeTestRenderer puts it on a new active game object.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"

#include <string>
#include <vector>

class TestRenderer : public MeshRenderer
{
public:
    TestRenderer(MemLabelId label, ObjectCreationMode mode) : MeshRenderer(label, mode) {}

    void ComputeLocalBounds() override
    {
        ++localBoundsComputations;
        m_TransformInfo.localAABB = localBounds;
    }
    void NotifyVisible() override
    {
        if (log != nullptr)
            log->push_back("visible " + name);
        MeshRenderer::NotifyVisible();
        if (onVisible)
            onVisible(*this);
    }
    void NotifyInvisible() override
    {
        if (log != nullptr)
            log->push_back("invisible " + name);
        MeshRenderer::NotifyInvisible();
    }

    AABB localBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    int localBoundsComputations = 0;
    std::string name;
    std::vector<std::string>* log = nullptr;
    void (*onVisible)(TestRenderer&) = nullptr;
};

// A new active game object with a transform at position and a TestRenderer; the renderer is
// queued and registered in the scene by Renderer::UpdateAllQueued.
inline TestRenderer& MakeTestRenderer(const std::string& name, const Vector3f& position, std::vector<std::string>* log = nullptr)
{
    GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
    gameObject.QueryComponent<Transform>()->SetPosition(position);
    void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(TestRenderer));
    TestRenderer* renderer = new (memory) TestRenderer(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(renderer);
    renderer->name = name;
    renderer->log = log;
    gameObject.AddComponentInternal(renderer);
    return *renderer;
}
