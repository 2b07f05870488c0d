#include "Runtime/BaseClasses/GameObjects/BehaviourManager.h"

#include "Runtime/BaseClasses/GameObjects/Behaviour.h"

namespace
{
    BehaviourManager* s_BehaviourManager = nullptr;
    FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
    LateBehaviourManager* s_LateBehaviourManager = nullptr;
    UpdateManager* s_UpdateManager = nullptr;
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        delete entry.second.first;
        delete entry.second.second;
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    Lists& lists = m_Lists[executionOrder];
    if (lists.first == nullptr)
    {
        lists.first = new BehaviourList();
        lists.second = new BehaviourList();
    }
    lists.second->push_back(node);
}

void BaseBehaviourManager::IntegratePendingBehaviours()
{
    for (auto& entry : m_Lists)
        entry.second.first->append(*entry.second.second);
}

void BaseBehaviourManager::CommonUpdate(BehaviourOperation operation)
{
    IntegratePendingBehaviours();

    // Orders added during the pass come with empty active lists, so visiting them is harmless.
    for (auto& entry : m_Lists)
    {
        BehaviourList& active = *entry.second.first;
        // The pass walks a stack list; each node goes back to the active list before its call,
        // so a node that leaves during the pass vanishes from whichever of the two holds it,
        // and one that re-joins lands in the pending list.
        BehaviourList running;
        running.swap(active);
        while (!running.empty())
        {
            BehaviourListNode& node = running.front();
            active.push_back(node);
            (node.GetBehaviour()->*operation)();
        }
        running.clear();
    }
}

void BaseBehaviourManager::UpdateAll()
{
    CommonUpdate(&Behaviour::Update);
}

void BaseBehaviourManager::FixedUpdateAll()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}

void BaseBehaviourManager::LateUpdateAll()
{
    CommonUpdate(&Behaviour::LateUpdate);
}

void CreateBehaviourManagers()
{
    s_BehaviourManager = new BehaviourManager();
    s_FixedBehaviourManager = new FixedBehaviourManager();
    s_LateBehaviourManager = new LateBehaviourManager();
    s_UpdateManager = new UpdateManager();
}

void DestroyBehaviourManagers()
{
    delete s_BehaviourManager;
    s_BehaviourManager = nullptr;
    delete s_FixedBehaviourManager;
    s_FixedBehaviourManager = nullptr;
    delete s_LateBehaviourManager;
    s_LateBehaviourManager = nullptr;
    delete s_UpdateManager;
    s_UpdateManager = nullptr;
}

BaseBehaviourManager& GetBehaviourManager() { return *s_BehaviourManager; }
BaseBehaviourManager& GetFixedBehaviourManager() { return *s_FixedBehaviourManager; }
BaseBehaviourManager& GetLateBehaviourManager() { return *s_LateBehaviourManager; }
BaseBehaviourManager& GetUpdateManager() { return *s_UpdateManager; }
