/*
 * Owns the single GUI event manager: Cleanup nulls the pointer after deleting, so a later Create
 * makes a fresh instance.
 */
#include "Runtime/IMGUI/StandIn/GUIEventManager.h"

namespace
{
    GUIEventManager* s_GUIEventManager = nullptr;
}

void GUIEventManager::Create()
{
    if (s_GUIEventManager == nullptr)
        s_GUIEventManager = new GUIEventManager();
}

void GUIEventManager::Cleanup()
{
    delete s_GUIEventManager;
    s_GUIEventManager = nullptr;
}

GUIEventManager* GetGUIEventManagerPtr()
{
    return s_GUIEventManager;
}
