/*
 * Keeps an owner's visibility in step with the renderers of a game object's hierarchy. Collect
 * registers this object as a listener on each renderer it finds, and OnRendererEvent turns their
 * events into calls of the owner's function. The registrations carry a plain pointer to this
 * object, so Clear must undo them before it dies, as the destructor does. Neither Collect nor
 * Clear calls the owner's function; CheckVisibility does.
 */
#include "Runtime/Animation/CullingRenderers.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Renderer.h"

void CullingRenderers::Collect(GameObject* gameObject)
{
    Clear();
    Transform* root = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    std::vector<Transform*> pending;
    if (root != nullptr)
        pending.push_back(root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (Renderer* renderer = transform->GetGameObject().QueryComponent<Renderer>())
        {
            m_Renderers.push_back(renderer);
            renderer->AddEventCallback(&CullingRenderers::OnRendererEvent, this);
        }
        // Pushed last to first, so the first child is popped next and the walk stays depth first
        // in child order.
        for (int i = transform->GetChildrenCount(); i-- > 0;)
            if (Transform* child = transform->GetChild(i))
                pending.push_back(child);
    }
}

void CullingRenderers::Clear()
{
    for (Renderer* renderer : m_Renderers)
        renderer->RemoveEventCallback(&CullingRenderers::OnRendererEvent, this);
    m_Renderers.clear();
}

bool CullingRenderers::AnySeen() const
{
    for (Renderer* renderer : m_Renderers)
        if (renderer->IsSeenByCamera())
            return true;
    return false;
}

void CullingRenderers::OnRendererEvent(void* userData, Object* sender, int eventType)
{
    CullingRenderers& watch = *static_cast<CullingRenderers*>(userData);
    switch (eventType)
    {
    case kRendererEventBecameVisible:
        // One visible renderer settles the answer, so the others need no check.
        watch.m_SetVisible(watch.m_Owner, true);
        break;
    case kRendererEventBecameInvisible:
        watch.CheckVisibility();
        break;
    case kRendererEventDestroyed:
        // The renderer releases its listeners itself after this call.
        for (size_t i = 0; i < watch.m_Renderers.size(); ++i)
        {
            if (watch.m_Renderers[i] == sender)
            {
                // The last entry fills the gap, so the list order changes. The dying renderer must
                // be out before CheckVisibility and any later Clear, which call into each listed
                // renderer.
                watch.m_Renderers[i] = watch.m_Renderers.back();
                watch.m_Renderers.pop_back();
                break;
            }
        }
        watch.CheckVisibility();
        break;
    default:
        break;
    }
}
