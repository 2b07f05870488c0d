#pragma once
// Behaviour: the base of every component that can be switched on and off and takes part in
// per-frame work. A behaviour is registered with its class's managers (AddToManager) exactly
// while it is enabled and its game object is active in the hierarchy; each change of that
// answer calls AddToManager or RemoveFromManager once. Main thread only.
// GameObject.h for Component.h: its inline owner-ID query needs the complete GameObject.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>

class Behaviour : public Component
{
public:
    static constexpr int kClassID = ClassID(Behaviour);

    // Enabled, not registered.
    Behaviour(MemLabelId label, ObjectCreationMode mode);
    ~Behaviour() override;

    // The per-frame operations of the update lists; nothing here.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // Stores the switch and joins or leaves the managers when the answer changes; nothing when
    // the value is the current one.
    virtual void SetEnabled(bool enabled);
    // Join and leave the subclass's own lists and registries.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    // The component step, then joins the managers when enabled on an active game object.
    void AfterLoad(AfterLoadMode mode) override;
    int GetClassID() const override { return kClassID; }
    // Leaves the managers.
    void Deactivate(DeactivateOperation operation) override;

    // "m_Enabled" ("UInt8", meta flags 257), aligned after; the remap pass has only the
    // component part.
    DECLARE_OBJECT_SERIALIZE()

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_IsAddedToManager != 0; }

    // Registers when active and enabled, unregisters otherwise; nothing when the registration
    // already matches.
    void UpdateEnabledState(bool active);

    // Class callbacks: the four update lists.
    static void InitializeClass();
    static void CleanupClass();
    static void RegisterClass();

private:
    // The game object exists and is active in the hierarchy.
    bool IsGameObjectActive() const;

    uint8_t m_Enabled;
    uint8_t m_IsAddedToManager;
};
