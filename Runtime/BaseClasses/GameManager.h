#pragma once
// Game managers: the singleton settings-and-service objects of the engine. GlobalGameManager
// subclasses are loaded once from the global settings and live for the whole run;
// LevelGameManager subclasses belong to the loaded level. The engine reaches them through the
// GameManagerTable (GameManagerTable.h).
#include "Runtime/BaseClasses/Object.h"

class Ray;

class GameManager : public Object
{
public:
    static constexpr int kClassID = ClassID(GameManager);

    GameManager(MemLabelId label, ObjectCreationMode mode);
    // Clears every manager-table slot that holds this manager.
    ~GameManager() override;

    int GetClassID() const override { return kClassID; }

    // Player-loop hooks (called on the physics, network and master-server slots only).
    virtual void BeforeFixedSteps() {}
    virtual void LateFrameStep() {}
    virtual void FixedStep() {}
    virtual void AfterFixedSteps() {}
    virtual void AfterLevelObjectsDestroyed() {}
    virtual bool RaycastAny(const Ray& ray, float distance, int layerMask) { return false; }
    virtual void ZeroTimeScaleStep() {}
    virtual void ApplicationQuit() {}
    virtual void NetworkUpdate() {}

    static void RegisterClass();
};

class GlobalGameManager : public GameManager
{
public:
    static constexpr int kClassID = ClassID(GlobalGameManager);

    GlobalGameManager(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    // The class name of the manager.
    const char* GetName() const override { return GetClassName().c_str(); }

    static void RegisterClass();
};

class LevelGameManager : public GameManager
{
public:
    static constexpr int kClassID = ClassID(LevelGameManager);

    LevelGameManager(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    const char* GetName() const override { return GetClassName().c_str(); }

    static void RegisterClass();
};
