#include "Runtime/Shaders/ExternalForceSource.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Owns the list root; null until the first request and after destruction.
ExternalForceList* gExternalForceList = nullptr;

// Takes ownership of list; the list held before, if another one, is destroyed first.
void HoldExternalForceList(ExternalForceList* list)
{
    if (list == gExternalForceList)
        return;
    DestroyExternalForceList();
    gExternalForceList = list;
}

// Static initialisation: the pointer starts null and the exit handler is registered.
struct ExternalForceListExitHandler
{
    ExternalForceListExitHandler() { std::atexit(&DestroyExternalForceList); }
};
ExternalForceListExitHandler gExternalForceListExitHandler;
} // namespace

ExternalForceList& GetExternalForceList()
{
    if (gExternalForceList == nullptr)
        HoldExternalForceList(new ExternalForceList());
    return *gExternalForceList;
}

void DestroyExternalForceList()
{
    ExternalForceList* list = gExternalForceList;
    if (list == nullptr)
        return;
    gExternalForceList = nullptr;
    // The list's own destructor clears it too; clearing first keeps the order explicit: no
    // element is left pointing at freed memory.
    list->clear();
    delete list;
}

ExternalForceSource::ExternalForceSource(MemLabelId label, ObjectCreationMode mode) : Component(label, mode)
{
    m_ListNode.owner = this;
}

float ExternalForceSource::GetCurrentStrength(float seconds) const
{
    const float pi = 3.1415927f;
    const float a = seconds * pi * m_PulseFrequency;
    const float wave = (std::cos(a) + std::cos(0.375f * a)) + std::cos(0.05f * a);
    return m_Strength * (wave * 0.333f * m_PulseMagnitude + 1.0f);
}

namespace
{
Transform* SourceTransform(const ExternalForceSource& source)
{
    GameObject* gameObject = source.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}
} // namespace

Vector3f ExternalForceSource::GetPosition() const
{
    Transform* transform = SourceTransform(*this);
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Vector3f ExternalForceSource::GetForwardAxis() const
{
    Transform* transform = SourceTransform(*this);
    if (transform == nullptr)
        return Vector3f(0, 0, 0);
    Matrix4x4f matrix;
    transform->GetLocalToWorldMatrix(matrix);
    return Vector3f(matrix.Get(0, 2), matrix.Get(1, 2), matrix.Get(2, 2));
}
