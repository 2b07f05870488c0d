/*
 * Registers the manager base classes and takes a dying manager out of the global table. Each
 * register routine first creates its base's record if there is none, so the chain up to Object is
 * complete whatever order the routines run in.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"

GameManager::GameManager(MemLabelId label, ObjectCreationMode mode)
    : Object(label)
{
}

GameManager::~GameManager()
{
    // One manager can sit in several slots (SetGameManager allows it): clear them all.
    GameManagerTable& table = GetGameManagerTable();
    for (GameManager*& slot : table.managers)
        if (slot == this)
            slot = nullptr;
}

void GameManager::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Object)) == nullptr)
        Object::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Object), "GameManager", sizeof(GameManager), &ProduceNothing, true);
}

GlobalGameManager::GlobalGameManager(MemLabelId label, ObjectCreationMode mode)
    : GameManager(label, mode)
{
}

void GlobalGameManager::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(GameManager)) == nullptr)
        GameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GameManager), "GlobalGameManager", sizeof(GlobalGameManager), &ProduceNothing, true);
}

LevelGameManager::LevelGameManager(MemLabelId label, ObjectCreationMode mode)
    : GameManager(label, mode)
{
}

void LevelGameManager::RegisterClass()
{
    // Register callbacks run in ascending class ID and LevelGameManager precedes GameManager, so
    // the base record is made here; GameManager's own callback later finds it and leaves it
    // unchanged.
    if (Object::GetClassInfo(ClassID(GameManager)) == nullptr)
        GameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GameManager), "LevelGameManager", sizeof(LevelGameManager), &ProduceNothing, true);
}
