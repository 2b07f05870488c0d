#pragma once
// A class registered the way the player registers one whose code is not built yet: base
// Behaviour, Behaviour's instance size, a factory that makes nothing. For tests of what the
// engine does with stored objects it cannot produce; they stay true as the engine's own classes
// are built. Not one of the player's classes: a test registers it, before or after the class
// registry is initialised (repeating does nothing).
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

// Free in the player's class table (below the class count of 221).
constexpr int kUnbuiltTestClassID = 211;

inline void RegisterUnbuiltTestClass()
{
    if (Object::GetClassInfo(kUnbuiltTestClassID) != nullptr)
        return;
    ::RegisterClass(kUnbuiltTestClassID, [] {
        if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
            Behaviour::RegisterClass();
        Object::RegisterClassInfo(kUnbuiltTestClassID, ClassID(Behaviour), "UnbuiltTestClass", sizeof(Behaviour),
                                  [](MemLabelId, ObjectCreationMode) -> Object* { return nullptr; }, false);
    }, nullptr, nullptr, nullptr);
}
