/*
 * Checks InputEvent as a value: what a new event holds, and what copying, assigning and
 * self-assigning do with its fields and its command name. The name is a C string behind a pointer,
 * and each event must own its own copy of it. MakeEvent supplies filled events and
 * ExpectSameFields compares them apart from the name, which the tests check by themselves.
 */
#include "Runtime/Input/InputEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
    // Each field gets a value other than the one a new event has, so a field forgotten in a copy
    // shows up in ExpectSameFields. A null name makes an event without a command.
    InputEvent MakeEvent(const char* name)
    {
        InputEvent e;
        e.type = 4;
        e.mousePosition = Vector2f(10.5f, -3.0f);
        e.delta = Vector2f(1.0f, 2.0f);
        e.button = 2;
        e.modifiers = 0x85;
        e.pressure = 0.75f;
        e.clickCount = 3;
        e.character = 0x263A;
        e.keycode = 273;
        e.SetCommandName(name);
        return e;
    }

    // Leaves out the command name, whose pointers must differ between copies. The floats are
    // compared exactly, since a copy must not change them.
    void ExpectSameFields(const InputEvent& expected, const InputEvent& actual)
    {
        EXPECT_EQ(expected.type, actual.type);
        EXPECT_EQ(expected.mousePosition.x, actual.mousePosition.x);
        EXPECT_EQ(expected.mousePosition.y, actual.mousePosition.y);
        EXPECT_EQ(expected.delta.x, actual.delta.x);
        EXPECT_EQ(expected.delta.y, actual.delta.y);
        EXPECT_EQ(expected.button, actual.button);
        EXPECT_EQ(expected.modifiers, actual.modifiers);
        EXPECT_EQ(expected.pressure, actual.pressure);
        EXPECT_EQ(expected.clickCount, actual.clickCount);
        EXPECT_EQ(expected.character, actual.character);
        EXPECT_EQ(expected.keycode, actual.keycode);
    }
}

TEST(InputEventTest, ANewEventIsIgnoredAndEmpty)
{
    const InputEvent e;
    // The number stands beside the constant, so that renumbering the enum fails here too.
    EXPECT_EQ(11, e.type);
    EXPECT_EQ(int(InputEvent::kIgnore), e.type);
    EXPECT_EQ(0.0f, e.mousePosition.x);
    EXPECT_EQ(0.0f, e.mousePosition.y);
    EXPECT_EQ(0.0f, e.delta.x);
    EXPECT_EQ(0.0f, e.delta.y);
    EXPECT_EQ(0, e.button);
    EXPECT_EQ(0u, e.modifiers);
    EXPECT_EQ(0.0f, e.pressure);
    EXPECT_EQ(0, e.clickCount);
    EXPECT_EQ(0, e.character);
    EXPECT_EQ(0, e.keycode);
    EXPECT_EQ(nullptr, e.GetCommandName());
}

TEST(InputEventTest, CopiesOwnTheirCommandName)
{
    // An empty name is not the same as none: "" must come back as a pointer to storage of the
    // copy's own, and null must stay null.
    for (const char* name : {"Copy", "", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(name ? name : "(none)");
        auto source = std::make_unique<InputEvent>(MakeEvent(name));
        // The name does not affect the other fields, so a nameless event can serve as the
        // reference for all three cases.
        const InputEvent reference = MakeEvent(nullptr);

        InputEvent copied(*source);
        // Starts with another name, so that the assignment has an old one to replace.
        InputEvent assigned = MakeEvent("Paste");
        assigned = *source;
        for (const InputEvent* copy : {&copied, &assigned})
        {
            ExpectSameFields(reference, *copy);
            if (name == nullptr)
                EXPECT_EQ(nullptr, copy->GetCommandName());
            else
            {
                ASSERT_NE(nullptr, copy->GetCommandName());
                EXPECT_NE(source->GetCommandName(), copy->GetCommandName());
            }
        }
        // The source goes away: the copies keep their own text.
        source.reset();
        if (name != nullptr)
        {
            for (const InputEvent* copy : {&copied, &assigned})
                EXPECT_STREQ(name, copy->GetCommandName());
        }
    }
}

TEST(InputEventTest, AssignmentReplacesTheCommandName)
{
    struct Case
    {
        const char* name;
        const char* before;
        const char* assigned;
    };
    const Case cases[] = {
        {"none over a name releases it", "SelectAll", nullptr},
        {"a name over none", nullptr, "Delete"},
        {"a name over a name", "Cut", "Duplicate"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InputEvent target = MakeEvent(c.before);
        const InputEvent source = MakeEvent(c.assigned);
        target = source;
        if (c.assigned == nullptr)
            EXPECT_EQ(nullptr, target.GetCommandName());
        else
            EXPECT_STREQ(c.assigned, target.GetCommandName());
    }
}

TEST(InputEventTest, AssigningAnEventToItselfKeepsItsName)
{
    InputEvent e = MakeEvent("Find");
    InputEvent& alias = e;
    // An assignment that released the old name before copying the new one would read freed text
    // here. Going through a reference avoids the self-assignment warning of some compilers.
    e = alias;
    EXPECT_STREQ("Find", e.GetCommandName());
    EXPECT_EQ(273, e.keycode);
}
