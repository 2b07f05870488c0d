#pragma once
// Transform: links game objects into a tree. This is the hierarchy half of the class (father,
// children in sibling order, re-parenting with its activation checks); the pose, its matrices
// and the Transform's own serialized form come with the rest of the class.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class Transform : public Component
{
public:
    static constexpr int kClassID = ClassID(Transform);

    typedef dynamic_array<LazyObjectReference<Transform>> TransformList;   // on the Transform label

    // Bits of the change flags sent down the hierarchy.
    enum ChangeFlags
    {
        kPositionChanged = 1,
        kRotationChanged = 2,
        kScaleChanged = 8,
        kParentChanged = 0x20,
    };
    // Option of SetParent: keep the world pose.
    enum { kWorldPositionStays = 1 };

    Transform(MemLabelId label, ObjectCreationMode mode);
    // Frees the children storage only: detaching is the destroyer's job.
    ~Transform() override;

    int GetClassID() const override { return kClassID; }

    // The father (resolved), or null for a root.
    Transform* GetParent() { return m_Father.Get(); }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    // The child at index (resolved), or null when it cannot be resolved.
    Transform* GetChild(int index) { return m_Children[index].Get(); }
    TransformList& GetChildrenInternal() { return m_Children; }
    void SetParentInternal(Transform* father) { m_Father.SetObject(father); }

    // Refused (false) when this or the new parent's game object is being destroyed, when the
    // game object of the current father or of the new parent is activating or deactivating
    // (with an error), and when this transform is the new parent or one of its ancestors.
    // Otherwise moves this transform to the end of the new parent's children (null makes it a
    // root) and tells the subtree that its parent changed. The pose is kept as it is.
    bool SetParent(Transform* newParent, int options = kWorldPositionStays);
    // Takes this transform out of its father's children; the father reference stays.
    void RemoveFromParentChildren();
    // Position of the child in the children, or the children count.
    int FindChildSlot(const Transform* child);

    // Tells the game objects of the subtree about a change: a parent change refreshes their
    // active state (GameObject::RefreshActiveState).
    void SendTransformChanged(int flags);

    static void RegisterClass();

private:
    TransformList m_Children;
    LazyObjectReference<Transform> m_Father;
};

// True when ancestor is transform or one of its ancestors.
bool IsSameOrDescendantTransform(Transform* transform, Transform* ancestor);
