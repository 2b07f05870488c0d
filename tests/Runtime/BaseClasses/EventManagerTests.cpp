/*
 * Checks that callbacks registered on an event list are called newest first, can be removed one at
 * a time or during a call, and use nodes that are recycled. The callbacks append what they hear to
 * s_Heard, which the tests share, so it is cleared ahead of each comparison. A list is nothing but
 * its head pointer: AddEvent and RemoveEvent return the head to use from then on, and the caller
 * has to store it before the next call.
 */
#include "Runtime/BaseClasses/EventManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    struct Heard
    {
        std::string listener;
        Object* sender;
        int eventType;
    };
    std::vector<Heard> s_Heard;

    void Listen(void* userData, Object* sender, int eventType)
    {
        // userData has to point to a std::string that lives as long as the registration. The text
        // is copied, so the record no longer depends on it.
        s_Heard.push_back({ *static_cast<std::string*>(userData), sender, eventType });
    }

    void ListenOtherwise(void* userData, Object* sender, int eventType)
    {
        s_Heard.push_back({ "other " + *static_cast<std::string*>(userData), sender, eventType });
    }

    std::vector<std::string> Listeners()
    {
        std::vector<std::string> names;
        for (const Heard& heard : s_Heard)
            names.push_back(heard.listener);
        return names;
    }
}

TEST(EventManager, ListenersHearEventsNewestFirstAndLeaveOneMatchAtATime)
{
    EventManager& events = GetEventManager();
    std::string a = "A", b = "B";
    Object* sender = reinterpret_cast<Object*>(0x1000);

    // An empty list: nothing happens.
    s_Heard.clear();
    EventManager::InvokeEvent(nullptr, sender, 1);
    EXPECT_TRUE(s_Heard.empty());

    EventManager::EventEntry* head = nullptr;
    head = events.AddEvent(&Listen, &a, head);
    head = events.AddEvent(&Listen, &b, head);
    head = events.AddEvent(&ListenOtherwise, &a, head);
    head = events.AddEvent(&Listen, &a, head);   // A a second time
    EventManager::InvokeEvent(head, sender, 7);
    // Added as A, B, other A, A and heard in reverse. The same callback and data registered twice
    // is called twice.
    EXPECT_EQ(Listeners(), (std::vector<std::string>{ "A", "other A", "B", "A" }));
    EXPECT_EQ(s_Heard[0].sender, sender);
    EXPECT_EQ(s_Heard[0].eventType, 7);

    struct Removal
    {
        const char* name;
        EventManager::EventCallback* callback;
        std::string* userData;
        std::vector<std::string> left;
    };
    std::string nobody = "nobody";
    // The rows run in order on one list, each starting from what the row before left. The two that
    // match nothing must change nothing, and the last one empties the list.
    const Removal removals[] = {
        {"the newer of two matches (the head)", &Listen, &a, {"other A", "B", "A"}},
        {"a match needs both the callback and the data", &ListenOtherwise, &b, {"other A", "B", "A"}},
        {"no such listener", &Listen, &nobody, {"other A", "B", "A"}},
        {"from the middle", &Listen, &b, {"other A", "A"}},
        {"the last", &Listen, &a, {"other A"}},
        {"the only one", &ListenOtherwise, &a, {}},
    };
    for (const Removal& r : removals)
    {
        SCOPED_TRACE(r.name);
        head = events.RemoveEvent(head, r.callback, r.userData);
        s_Heard.clear();
        EventManager::InvokeEvent(head, sender, 0);
        EXPECT_EQ(Listeners(), r.left);
    }
    EXPECT_EQ(head, nullptr);
}

namespace
{
    EventManager::EventEntry* s_List = nullptr;
    EventManager::EventEntry* s_OtherList = nullptr;
    std::string s_Other = "X";

    // Leaves its list while it is called, and the pool hands its node straight to another list.
    void LeaveWhileCalled(void* userData, Object* sender, int eventType)
    {
        Listen(userData, sender, eventType);
        s_List = GetEventManager().RemoveEvent(s_List, &LeaveWhileCalled, userData);
        // Added straight after the removal so that the freed node can come back holding X. If
        // InvokeEvent read the next link from that node after the call, it would follow the other
        // list and B would not hear the event.
        s_OtherList = GetEventManager().AddEvent(&Listen, &s_Other, nullptr);
    }
}

TEST(EventManager, AListenerThatRemovesItselfWhileCalledLetsTheRestHearTheEvent)
{
    EventManager& events = GetEventManager();
    std::string a = "A", b = "B";
    s_List = events.AddEvent(&Listen, &b, nullptr);
    // Added last, so it is the head and runs while B is still to come.
    s_List = events.AddEvent(&LeaveWhileCalled, &a, s_List);
    s_Heard.clear();
    EventManager::InvokeEvent(s_List, nullptr, 3);
    EXPECT_EQ(Listeners(), (std::vector<std::string>{ "A", "B" }));
    s_Heard.clear();
    EventManager::InvokeEvent(s_List, nullptr, 4);
    EXPECT_EQ(Listeners(), (std::vector<std::string>{ "B" }));
    // The remaining entry points to the local string b, so the list must not outlive the test.
    events.RemoveAllEvents(s_List);
    events.RemoveAllEvents(s_OtherList);
    s_List = s_OtherList = nullptr;
}

TEST(EventManager, NodesComeFromTheSharedPoolAndGoBackToIt)
{
    EventManager& events = GetEventManager();
    std::string a = "A";
    EventManager::EventEntry* head = nullptr;
    for (int i = 0; i < 1000; ++i)
        head = events.AddEvent(&Listen, &a, head);
    const size_t bubbles = events.GetPool().GetBubbleCount();
    // The division rounds down, which keeps the bound lenient: with entries of 24 bytes, 24000 /
    // 4096 gives 5.
    EXPECT_GE(bubbles, 1000 * sizeof(EventManager::EventEntry) / 4096);
    events.RemoveAllEvents(head);

    // The freed nodes serve the next list without new bubbles.
    head = nullptr;
    for (int i = 0; i < 1000; ++i)
        head = events.AddEvent(&Listen, &a, head);
    EXPECT_EQ(events.GetPool().GetBubbleCount(), bubbles);
    events.RemoveAllEvents(head);
}
