/*
 * Keeps the two sides of the hierarchy in step: a parent's child list and the child's father
 * reference. SetParent makes its checks before it changes anything, then unlinks from the old
 * list, appends to the new one, writes the father and sends the change down the subtree.
 */
#include "Runtime/BaseClasses/Transform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/Logging.h"

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_Children(kMemTransform)
{
}

Transform::~Transform() = default;

int Transform::FindChildSlot(const Transform* child)
{
    for (int i = 0; i < GetChildrenCount(); ++i)
        if (m_Children[i].Get() == child)
            return i;
    // The count doubles as the answer for a child that is not in the list, so callers compare the
    // result with it before they index.
    return GetChildrenCount();
}

void Transform::RemoveFromParentChildren()
{
    Transform* father = GetParent();
    if (father == nullptr)
        return;
    TransformList& siblings = father->m_Children;
    // Removing the last child needs neither a search nor a shift of its siblings.
    if (!siblings.empty() && siblings.back().Get() == this)
    {
        siblings.pop_back();
        return;
    }
    const int slot = father->FindChildSlot(this);
    if (slot < father->GetChildrenCount())
        siblings.erase(siblings.begin() + slot);
}

bool IsSameOrDescendantTransform(Transform* transform, Transform* ancestor)
{
    for (Transform* t = transform; t != nullptr; t = t->GetParent())
        if (t == ancestor)
            return true;
    return false;
}

bool Transform::SetParent(Transform* newParent, int options)
{
    GameObject* gameObject = GetGameObjectPtr();
    GameObject* newParentObject = newParent != nullptr ? newParent->GetGameObjectPtr() : nullptr;
    if ((gameObject != nullptr && gameObject->IsDestroying()) || (newParentObject != nullptr && newParentObject->IsDestroying()))
        return false;

    Transform* father = GetParent();
    GameObject* fatherObject = father != nullptr ? father->GetGameObjectPtr() : nullptr;
    if ((fatherObject != nullptr && fatherObject->IsActivating()) || (newParentObject != nullptr && newParentObject->IsActivating()))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.", GetInstanceID());
        return false;
    }

    // No cycles.
    if (newParent != nullptr && IsSameOrDescendantTransform(newParent, this))
        return false;

    // Unlinking comes before the append, so choosing the current father again moves the child to
    // the end without a duplicate: A in [A, B, C] gives [B, C, A]. It also needs the old m_Father,
    // which is overwritten below.
    RemoveFromParentChildren();
    if (newParent != nullptr)
    {
        LazyObjectReference<Transform> child;
        child.SetObject(this);
        newParent->m_Children.push_back(child);
    }
    m_Father.SetObject(newParent);

    SendTransformChanged((options & kWorldPositionStays) ? kParentChanged : (kParentChanged | kScaleChanged | kRotationChanged | kPositionChanged));
    return true;
}

void Transform::SendTransformChanged(int flags)
{
    if (flags & kParentChanged)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            gameObject->RefreshActiveState();
    }
    // Descendants get the position bit as well, so 0x20 for this transform becomes 0x21 for its
    // children.
    for (int i = 0; i < GetChildrenCount(); ++i)
        if (Transform* child = GetChild(i))
            child->SendTransformChanged(flags | kPositionChanged);
}

void Transform::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Component)) == nullptr)
        Component::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Component), "Transform", sizeof(Transform), &ProduceObject<Transform>, false);
}
