// The Event bindings over real event records: making, copying, wrapping and freeing them, their
// fields (the key code in 16 bits), the filtered types under the GUI state, and the
// NullReferenceException of an event without a record.
#include "tests/Runtime/ExportGenerated/GUIBindingsTest.h"

#include <functional>
#include <vector>

namespace
{
// Drives the managed Event class and compares it with the native InputEvent behind the object.
// Record gives direct access to that native record, so a test can write through a binding and look
// at the field itself, and OwnsRecord reads the managed flag that decides whether cleanup frees
// it. Events with a record of their own come from compiled managed code; a bare engine object
// starts without one and is either given a record through InitPtr or left empty. The filtered type
// also depends on the fixture's GUI state, which some tests change first.
class EventBindingsTest : public GUIBindingsTest
{
protected:
    // The pointer is cast without a check, so the argument must be an Event. Null means that the
    // object has no record.
    static InputEvent* Record(MonoObject* event) { return static_cast<InputEvent*>(NativeStylePointer(event)); }
    static bool OwnsRecord(MonoObject* event)
    {
        // The runtime copies the field's raw value to this address, so the variable has the
        // managed boolean's own type and not C++ bool.
        MonoBoolean owns = 0;
        mono_field_get_value(event, mono_class_get_field_from_name(mono_object_get_class(event), "m_OwnsRecord"), &owns);
        return owns != 0;
    }
    int32_t Int(MonoObject* event, const char* getter) { return IntResult(Call("Event", getter, event, nullptr, 0)); }
    // Checks that nothing was raised and names the setter if something was. Int makes no such
    // check, so its callers see a raise only through the value or `raised`.
    void SetInt(MonoObject* event, const char* setter, int32_t value)
    {
        void* arguments[] = {&value};
        Call("Event", setter, event, arguments, 1);
        EXPECT_EQ(raised, "") << setter;
    }
};
}

TEST_F(EventBindingsTest, ANewEventIsAnIgnoredEventWithNothingSet)
{
    MonoObject* event = Probe("GUIBindingsProbe", "NewEvent");
    ASSERT_NE(event, nullptr) << raised;
    // Fatal, because the getters below need a record to read from.
    ASSERT_NE(Record(event), nullptr);
    EXPECT_TRUE(OwnsRecord(event));
    EXPECT_EQ(Int(event, "get_rawType"), InputEvent::kIgnore);
    EXPECT_EQ(Int(event, "get_keyCode"), 0);
    EXPECT_EQ(Int(event, "get_button"), 0);
    EXPECT_EQ(StringOrNull(Call("Event", "get_commandName", event, nullptr, 0)), "") << "empty, not null";
    // Starts at -1 so that the zeros expected below prove that the call wrote both components.
    Vector2f position(-1, -1);
    void* out[] = {&position};
    Call("Event", "Internal_GetMousePosition", event, out, 1);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
}

TEST_F(EventBindingsTest, TheKeyCodeKeepsItsLow16Bits)
{
    MonoObject* event = Probe("GUIBindingsProbe", "NewEvent");
    // The upper bits are dropped: 65536 + 13 is 0x1000D and leaves 0x000D = 13, while 0x10000
    // leaves 0. -1 comes back as 65535, not -1, because the 16 bits are zero-extended.
    const struct
    {
        int32_t stored;
        int32_t read;
    } cases[] = {{65536 + 13, 13}, {273, 273}, {0x1FFFF, 0xFFFF}, {-1, 0xFFFF}, {0x10000, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        SetInt(event, "set_keyCode", c.stored);
        EXPECT_EQ(Int(event, "get_keyCode"), c.read);
        // The native field already holds the shortened value, so the cut happens on storing and
        // not in the getter.
        EXPECT_EQ(Record(event)->keycode, c.read);
    }
    // The character is a 16-bit unit too, read back zero-extended.
    uint16_t character = 0xE9FF;
    void* arguments[] = {&character};
    Call("Event", "set_character", event, arguments, 1);
    MonoObject* read = Call("Event", "get_character", event, nullptr, 0);
    ASSERT_NE(read, nullptr) << raised;
    EXPECT_EQ(*static_cast<uint16_t*>(mono_object_unbox(read)), 0xE9FF);
}

TEST_F(EventBindingsTest, FieldsGoToTheRecordAndBack)
{
    MonoObject* event = Probe("GUIBindingsProbe", "NewEvent");
    // Bound once for the whole test: the setters are expected to write into this record, not to
    // replace it.
    InputEvent& record = *Record(event);
    // The type is read back with get_rawType because get_type passes through the GUI state's
    // filter. The lambdas capture by reference and so see the record as it is after the setter
    // ran.
    const struct
    {
        const char* getter;
        const char* setter;
        int32_t value;
        std::function<int32_t()> native;
    } cases[] = {
        {"get_rawType", "set_type", InputEvent::kKeyDown, [&] { return record.type; }},
        {"get_button", "set_button", 2, [&] { return record.button; }},
        {"get_modifiers", "set_modifiers", 0x41, [&] { return static_cast<int32_t>(record.modifiers); }},
        {"get_clickCount", "set_clickCount", 3, [&] { return record.clickCount; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setter);
        SetInt(event, c.setter, c.value);
        EXPECT_EQ(c.native(), c.value);
        EXPECT_EQ(Int(event, c.getter), c.value);
    }
    // 0.75 has an exact binary form, so plain equality is enough.
    float pressure = 0.75f;
    void* arguments[] = {&pressure};
    Call("Event", "set_pressure", event, arguments, 1);
    EXPECT_EQ(record.pressure, 0.75f);
    MonoObject* read = Call("Event", "get_pressure", event, nullptr, 0);
    ASSERT_NE(read, nullptr) << raised;
    EXPECT_EQ(*static_cast<float*>(mono_object_unbox(read)), 0.75f);

    MonoArray* result = Floats(4);
    // The two input pairs are the mouse position and the delta. The probe fills `result` with what
    // it reads back, position first, giving 12, 34, -1, 2.
    void* move[] = {event, Floats({12, 34}), Floats({-1, 2}), result};
    Probe("GUIBindingsProbe", "MoveEvent", move, 4);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(Read(result), (std::vector<float>{12, 34, -1, 2}));
    EXPECT_EQ(record.mousePosition.x, 12.0f);
    EXPECT_EQ(record.delta.y, 2.0f);

    void* name[] = {ScriptingStringNew("Copy")};
    Call("Event", "set_commandName", event, name, 1);
    EXPECT_STREQ(record.GetCommandName(), "Copy");
    EXPECT_EQ(StringOrNull(Call("Event", "get_commandName", event, nullptr, 0)), "Copy");
    void* none[] = {nullptr};
    Call("Event", "set_commandName", event, none, 1);
    // Natively a cleared name is a null pointer, but the managed getter turns it into an empty
    // string, as the next check shows.
    EXPECT_EQ(record.GetCommandName(), nullptr) << "a null name clears it";
    EXPECT_EQ(StringOrNull(Call("Event", "get_commandName", event, nullptr, 0)), "");
}

TEST_F(EventBindingsTest, ACopyHasARecordOfItsOwnThatOutlivesTheSource)
{
    MonoObject* source = Probe("GUIBindingsProbe", "NewEvent");
    void* name[] = {ScriptingStringNew("Paste")};
    Call("Event", "set_commandName", source, name, 1);
    SetInt(source, "set_keyCode", 99);
    void* argument[] = {source};
    MonoObject* copy = Probe("GUIBindingsProbe", "CopyEvent", argument, 1);
    ASSERT_NE(copy, nullptr) << raised;
    EXPECT_NE(Record(copy), Record(source));
    EXPECT_TRUE(OwnsRecord(copy));
    // These are char pointers, so the comparison is between addresses; the text behind both is
    // "Paste".
    EXPECT_NE(Record(copy)->GetCommandName(), Record(source)->GetCommandName()) << "the name is copied, not shared";

    // The source's record goes before the copy is read. Had the copy shared the name, the reads
    // below would touch freed memory.
    Call("Event", "Cleanup", source, nullptr, 0);
    ASSERT_EQ(raised, "");
    EXPECT_FALSE(OwnsRecord(source)) << "a second cleanup (the finaliser's) frees nothing";
    EXPECT_EQ(StringOrNull(Call("Event", "get_commandName", copy, nullptr, 0)), "Paste");
    EXPECT_EQ(Int(copy, "get_keyCode"), 99);

    // The copy constructor refuses null before the engine is asked.
    void* null[] = {nullptr};
    Probe("GUIBindingsProbe", "CopyEvent", null, 1);
    // Only the start is compared because a message may follow the class name.
    // System.ArgumentNullException would not match this prefix.
    EXPECT_EQ(raised.rfind("System.ArgumentException", 0), 0u) << raised;
}

// The engine's own records are wrapped, never freed by the wrapper (freeing the master event's
// record while the GUI state points at it would crash the next GUI pass).
TEST_F(EventBindingsTest, AWrappedRecordIsNotFreedByItsWrapper)
{
    // This record belongs to the test, which deletes it at the end; the managed object merely
    // points at it.
    InputEvent* engineRecord = new InputEvent();
    MonoObject* event = NewEngineObject("Event", false);
    // The native pointer is a value argument on the managed side, so the invoke takes the address
    // of the variable that holds it.
    void* argument[] = {&engineRecord};
    Call("Event", "InitPtr", event, argument, 1);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(Record(event), engineRecord);
    EXPECT_FALSE(OwnsRecord(event));
    SetInt(event, "set_keyCode", 42);
    EXPECT_EQ(engineRecord->keycode, 42);
    Call("Event", "Cleanup", event, nullptr, 0);
    EXPECT_EQ(Record(event), engineRecord) << "the pointer stays as it was";
    engineRecord->SetCommandName("still ours");   // a freed record would fail here under the sanitizers
    EXPECT_STREQ(engineRecord->GetCommandName(), "still ours");
    delete engineRecord;
    // The object's finaliser must not touch the record now gone.
    MonoBoolean none = 0;
    mono_field_set_value(event, mono_class_get_field_from_name(mono_object_get_class(event), "m_OwnsRecord"), &none);
}

TEST_F(EventBindingsTest, UseMakesTheEventReadUsedEvenWithTheGUIDisabled)
{
    MonoObject* event = Probe("GUIBindingsProbe", "NewEvent");
    SetInt(event, "set_type", InputEvent::kMouseDown);
    // A disabled GUI makes a mouse down read as ignored, so seeing kUsed from the filtered getters
    // shows that a used event passes the filter.
    state->enabled = 0;
    Call("Event", "Use", event, nullptr, 0);
    EXPECT_EQ(Record(event)->type, InputEvent::kUsed);
    EXPECT_EQ(Int(event, "get_rawType"), InputEvent::kUsed);
    EXPECT_EQ(Int(event, "get_type"), InputEvent::kUsed);
    int32_t control = 5;
    void* argument[] = {&control};
    EXPECT_EQ(IntResult(Call("Event", "GetTypeForControl", event, argument, 1)), InputEvent::kUsed);
}

TEST_F(EventBindingsTest, TheTypeIsFilteredByTheGUIStateAndTheControl)
{
    MonoObject* event = Probe("GUIBindingsProbe", "NewEvent");
    // Repaint and layout get through a disabled GUI, while mouse and key events turn into kIgnore.
    // The last row makes control 5 hot and still expects kIgnore for it: being hot does not bypass
    // the disabled state.
    const struct
    {
        const char* name;
        int type;
        int enabled;
        int hotControl;
        int seen;
        int seenByControl5;
    } cases[] = {
        {"repaint, disabled", InputEvent::kRepaint, 0, 0, InputEvent::kRepaint, InputEvent::kRepaint},
        {"layout, disabled", InputEvent::kLayout, 0, 0, InputEvent::kLayout, InputEvent::kLayout},
        {"mouse down, disabled", InputEvent::kMouseDown, 0, 0, InputEvent::kIgnore, InputEvent::kIgnore},
        {"mouse down, enabled, inside the clip", InputEvent::kMouseDown, 1, 0, InputEvent::kMouseDown, InputEvent::kMouseDown},
        {"key down, disabled, hot control", InputEvent::kKeyDown, 0, 5, InputEvent::kIgnore, InputEvent::kIgnore},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetInt(event, "set_type", c.type);
        // Both state fields are set for every row, so no row depends on what the previous one left
        // behind.
        state->enabled = c.enabled;
        state->GetIDState().hotControl = c.hotControl;
        EXPECT_EQ(Int(event, "get_type"), c.seen);
        // Ties the binding to the native filter on the same record, besides the literal
        // expectation above.
        EXPECT_EQ(Int(event, "get_type"), state->GetFilteredEventType(*Record(event)));
        int32_t control = 5;
        void* argument[] = {&control};
        EXPECT_EQ(IntResult(Call("Event", "GetTypeForControl", event, argument, 1)), c.seenByControl5);
        // Filtering happens on reading; neither filtered call may write its answer into the
        // record.
        EXPECT_EQ(Int(event, "get_rawType"), c.type) << "the stored type stays";
    }
}

TEST_F(EventBindingsTest, AnyRecordCanBeMadeTheCurrentEvent)
{
    // Remembered before the switch, to recognise the state's own record when it comes back.
    InputEvent* own = &state->GetEvent();
    MonoObject* event = Probe("GUIBindingsProbe", "NewEvent");
    void* pointer = Record(event);
    void* argument[] = {&pointer};
    Call("Event", "Internal_SetNativeEvent", argument, 1);
    EXPECT_EQ(&state->GetEvent(), Record(event));
    // `argument` holds the address of `pointer`, so this changes what the next call passes.
    // Switching back also keeps the state from pointing at a record that the managed event owns
    // and frees.
    pointer = nullptr;
    Call("Event", "Internal_SetNativeEvent", argument, 1);
    EXPECT_EQ(&state->GetEvent(), own) << "null gives the state its own record back";
}

// Every call on an event object without a record raises before anything changes.
TEST_F(EventBindingsTest, CallsOnAnEventWithoutARecordRaiseNullReference)
{
    MonoObject* empty = NewEngineObject("Event", false);
    MonoObject* source = Probe("GUIBindingsProbe", "NewEvent");
    enum Arguments
    {
        kNone,
        kValue,        // one value (int, float, char, or a Vector2 by reference)
        kString,
        kSelfAndValue, // static: the event, then a value by reference
        kEvent,        // another event (InitCopy)
    };
    // The two static setters take the event as their first argument, so their self is null.
    // InitCopy is the reverse case: its target has a record and the event passed in has none.
    const struct
    {
        const char* method;
        Arguments arguments;
        MonoObject* self;
    } cases[] = {
        {"get_rawType", kNone, empty},
        {"get_type", kNone, empty},
        {"set_type", kValue, empty},
        {"GetTypeForControl", kValue, empty},
        {"Use", kNone, empty},
        {"Internal_GetMousePosition", kValue, empty},
        {"INTERNAL_CALL_Internal_SetMousePosition", kSelfAndValue, nullptr},
        {"Internal_GetMouseDelta", kValue, empty},
        {"INTERNAL_CALL_Internal_SetMouseDelta", kSelfAndValue, nullptr},
        {"get_button", kNone, empty},
        {"set_button", kValue, empty},
        {"get_modifiers", kNone, empty},
        {"set_modifiers", kValue, empty},
        {"get_pressure", kNone, empty},
        {"set_pressure", kValue, empty},
        {"get_clickCount", kNone, empty},
        {"set_clickCount", kValue, empty},
        {"get_character", kNone, empty},
        {"set_character", kValue, empty},
        {"get_keyCode", kNone, empty},
        {"set_keyCode", kValue, empty},
        {"get_commandName", kNone, empty},
        {"set_commandName", kString, empty},
        {"InitCopy", kEvent, source},   // the source has no record
    };
    // Kept so that the end of the test can tell whether the failed InitCopy replaced the target's
    // record.
    InputEvent* const sourceRecord = Record(source);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.method);
        // One zeroed buffer serves all value parameters: it is large and aligned enough for an
        // int, a float, a char or a Vector2, and doubles as the output of the mouse getters.
        alignas(16) unsigned char value[16] = {};
        void* one[] = {value};
        void* string[] = {ScriptingStringNew("Cut")};
        void* selfAndValue[] = {empty, value};
        void* otherEvent[] = {empty};
        // The last branch is meant for kEvent, but kNone falls into it too; the call below passes
        // null for that case instead.
        void** arguments = c.arguments == kValue ? one : c.arguments == kString ? string : c.arguments == kSelfAndValue ? selfAndValue : otherEvent;
        // The count takes part in the method lookup, so it has to match the declared parameters: 0
        // for getters, 2 for the static setters, otherwise 1.
        const int count = c.arguments == kNone ? 0 : c.arguments == kSelfAndValue ? 2 : 1;
        Call("Event", c.method, c.self, c.arguments == kNone ? nullptr : arguments, count);
        EXPECT_EQ(raised, "System.NullReferenceException");
        // A refused call must not give the object a record as a side effect, or the following rows
        // would no longer test an empty event.
        EXPECT_EQ(Record(empty), nullptr);
    }
    EXPECT_EQ(Record(source), sourceRecord) << "the failed copy left its target as it was";
}
