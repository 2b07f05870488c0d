#pragma once
// The process-wide list of the scene's external force sources, which the external-forces module
// of the particle systems reads every frame for each system that has the module enabled, and the
// element it reads. Nothing in this player adds a source, so the list stays empty. Main thread
// only: created on first request, destroyed by an exit handler.
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class ExternalForceSource;

// A list element owned by a source.
struct ExternalForceNode : ListElement
{
    ExternalForceSource* owner = nullptr;
};
typedef List<ExternalForceNode> ExternalForceList;

// The list root: the first call allocates an empty list and hands it to the process-wide owning
// pointer; every later call returns the same root.
ExternalForceList& GetExternalForceList();
// What the exit handler runs: every element unlinked, the root unlinked and freed, the owning
// pointer null again (the next GetExternalForceList makes a new list). Nothing without a list.
void DestroyExternalForceList();

// A source of force: directional along the forward axis of its game object's transform, or
// spherical around its position within the radius. It has no class ID of its own: no asset or
// script of this player makes one.
class ExternalForceSource : public Component
{
public:
    enum Mode
    {
        kDirectional = 0,
        kSpherical = 1, // any other value: no force
    };

    ExternalForceSource(MemLabelId label, ObjectCreationMode mode);

    // strength x (((cos a + cos 0.375a) + cos 0.05a) x 0.333 x pulse magnitude + 1), with
    // a = t x pi x pulse frequency; t in seconds since the level was loaded. Single precision.
    float GetCurrentStrength(float seconds) const;
    // The transform's world position and the third column of its local-to-world matrix (zero
    // without a game object or transform).
    Vector3f GetPosition() const;
    Vector3f GetForwardAxis() const;

    ExternalForceNode& GetListNode() { return m_ListNode; }

    // In the element's order; between strength and pulse magnitude lies a field the module
    // does not read.
    int m_Mode = kDirectional;
    float m_Radius = 0.0f;
    float m_Strength = 0.0f;
    float m_Unused = 0.0f;
    float m_PulseMagnitude = 0.0f;
    float m_PulseFrequency = 0.0f;

private:
    ExternalForceNode m_ListNode;
};
