#pragma once
// The behaviour update lists: per-frame (BehaviourManager), per-fixed-step
// (FixedBehaviourManager), late per-frame (LateBehaviourManager) and final per-frame
// (UpdateManager). Each keeps, per execution order, an active list and a pending list of nodes
// embedded in the behaviours. A pass calls the active behaviours in ascending execution order,
// each order in joining order; behaviours that join during a pass wait in the pending list for
// the next pass, behaviours that leave are not called again. No allocation during a pass.
// Main thread only.
#include "Runtime/Utilities/LinkedList.h"

#include <map>
#include <utility>

class Behaviour;

// One membership of a behaviour in one manager; the behaviour embeds one per list kind.
class BehaviourListNode : public ListElement
{
public:
    explicit BehaviourListNode(Behaviour* behaviour) : m_Behaviour(behaviour) {}
    Behaviour* GetBehaviour() const { return m_Behaviour; }

private:
    Behaviour* m_Behaviour;   // the behaviour this node is embedded in
};

typedef List<BehaviourListNode> BehaviourList;

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;
    // Unlinks every node and frees the lists.
    virtual ~BaseBehaviourManager();

    // The manager's pass.
    virtual void Update() = 0;

    // Appends node to the pending list of executionOrder (unlinking it from any list first);
    // the first pass after this calls it.
    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    // Unlinks node from whichever list holds it (pending, active or a running pass's).
    static void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }

    // Moves every pending node, in order, to the end of its active list.
    void IntegratePendingBehaviours();

    // The passes: each calls one operation on every active behaviour.
    void UpdateAll();
    void FixedUpdateAll();
    void LateUpdateAll();

private:
    typedef void (Behaviour::*BehaviourOperation)();
    void CommonUpdate(BehaviourOperation operation);

    // Per execution order (ascending): (active, pending). Allocated when the order is first
    // used; kept until the manager is destroyed.
    typedef std::pair<BehaviourList*, BehaviourList*> Lists;
    std::map<int, Lists> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { UpdateAll(); }
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { FixedUpdateAll(); }
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { LateUpdateAll(); }
};

class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override { UpdateAll(); }
};

// Created by Behaviour's class initialisation, deleted by its cleanup (in this order).
void CreateBehaviourManagers();
void DestroyBehaviourManagers();

BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();
BaseBehaviourManager& GetUpdateManager();
