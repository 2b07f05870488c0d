#pragma once
// The renderers an animated component watches for its culling by renderers: those of its game
// object's hierarchy, depth first, a node's own renderer before its children's. A renderer that
// becomes visible makes the owner visible; one that becomes invisible or is destroyed makes the
// owner check the others. Main thread only.
#include <vector>

class GameObject;
class Object;
class Renderer;

class CullingRenderers
{
public:
    // Called with the owner and its new visibility.
    typedef void VisibilityFunction(void* owner, bool visible);

    CullingRenderers(VisibilityFunction* setVisible, void* owner) : m_SetVisible(setVisible), m_Owner(owner) {}
    ~CullingRenderers() { Clear(); }
    CullingRenderers(const CullingRenderers&) = delete;
    CullingRenderers& operator=(const CullingRenderers&) = delete;

    // Watches the renderers below gameObject (null: none) instead of the earlier ones.
    void Collect(GameObject* gameObject);
    void Clear();
    // Whether any watched renderer is seen by a camera.
    bool AnySeen() const;
    // Hands AnySeen to the owner.
    void CheckVisibility() { m_SetVisible(m_Owner, AnySeen()); }
    const std::vector<Renderer*>& Get() const { return m_Renderers; }

private:
    static void OnRendererEvent(void* userData, Object* sender, int eventType);

    VisibilityFunction* m_SetVisible;
    void* m_Owner;
    std::vector<Renderer*> m_Renderers;
};
