// The managed members of MirelEngine.Event over real event records: key events built from
// descriptions, the modifier properties, the key and mouse classes, hashing, equality and text,
// the pointer ray, and which record the GUI state reads when scripts set the current event.
#include "tests/Runtime/ExportGenerated/GUIBindingsTest.h"

#include "tests/Support/LogCapture.h"

namespace
{
// Drives the managed Event class through the scripting runtime and checks each answer against the
// native InputEvent record behind the managed object. Events come either from a key description or
// from a probe object whose record the tests fill in directly, so getters, setters, hashes and
// comparisons run on known native bits. Call leaves the text of a managed exception in raised,
// which the helpers and tests read after a call. The last test also replaces the class's static
// events and the GUI state's event, and has to put them back.
class EventTest : public GUIBindingsTest
{
protected:
    // The type these members read is the one the GUI's enabled flag filters; keep it on.
    void SetUp() override
    {
        GUIBindingsTest::SetUp();
        state->enabled = 1;
    }

    // Gives the live record, not a copy: a write through this pointer is what the managed members
    // read next. The managed event must stay referenced while the pointer is in use.
    static InputEvent* Record(MonoObject* event) { return static_cast<InputEvent*>(NativeStylePointer(event)); }

    MonoObject* FromKeyDescription(const char* text)
    {
        // A null text becomes a null managed string, which is a different input from the empty
        // one; the description table tries both.
        void* arguments[] = {text != nullptr ? ScriptingStringNew(text) : nullptr};
        MonoObject* event = Call("Event", "FromKeyDescription", arguments, 1);
        // A value-returning function cannot use a fatal assertion, so a null event still reaches
        // the caller, which must check it before taking its record.
        EXPECT_NE(event, nullptr) << raised;
        return event;
    }

    // Writes the three fields straight into a fresh event's record. The type is not restricted to
    // mouse types: the repaint events below are made here too.
    MonoObject* MouseEvent(int type, Vector2f position, uint32_t modifiers)
    {
        MonoObject* event = Probe("GUIBindingsProbe", "NewEvent");
        Record(event)->type = type;
        Record(event)->mousePosition = position;
        Record(event)->modifiers = modifiers;
        return event;
    }

    bool Equal(MonoObject* a, MonoObject* b)
    {
        // A reference argument is passed as the object pointer itself, so a null b arrives in the
        // managed method as null.
        void* arguments[] = {b};
        return BoolResult(Call("Event", "Equals", a, arguments, 1));
    }
    int32_t Hash(MonoObject* event) { return IntResult(Call("Event", "GetHashCode", event, nullptr, 0)); }

    MonoClassField* StaticField(const char* name)
    {
        MonoClassField* field = mono_class_get_field_from_name(EngineClass("Event"), name);
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    MonoObject* GetStatic(const char* name)
    {
        MonoObject* value = nullptr;
        // For a reference field the runtime writes the object pointer into the variable, hence its
        // address here, whereas the setter below takes the object itself.
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), EngineClass("Event")), StaticField(name), &value);
        return value;
    }
    // Writes the field behind the property's back: no managed setter runs, so the GUI state keeps
    // the event it had.
    void SetStatic(const char* name, MonoObject* value)
    {
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), EngineClass("Event")), StaticField(name), value);
    }
    // Goes through the property setter, which also moves the GUI state to the event's record or
    // raises into raised.
    void SetCurrent(MonoObject* event)
    {
        void* arguments[] = {event};
        Call("Event", "set_current", arguments, 1);
    }
};
}

TEST_F(EventTest, FromKeyDescription)
{
    // The number of log entries a failing description must produce, compared with the count from
    // the capture.
    const int kError = 1;
    // Prefixes each add a bit: '#' 1, '^' 2, '&' 4, '%' 8. Named keys such as the arrows add 0x40
    // themselves, so "&left" ends with 4 | 0x40 = 0x44.
    const struct
    {
        const char* text;
        int keyCode;
        int character;
        uint32_t modifiers;
        int logged;
    } cases[] = {
        {"^&a", 97, 0, 2 | 4, 0},         // a modifier clears the character
        {"a", 97, 'a', 0, 0},
        {"A", 97, 'a', 0, 0},             // lowered first
        {"#", 0, 0, 1, kError},           // the empty name is not one character
        {"%$", 36, 0, 8, 0},              // '$' is no prefix: the key itself
        {"return", 13, '\n', 0, 0},
        {"#return", 13, '\n', 1, 0},
        {"space", 32, ' ', 0, 0},
        {"up", 273, 0, 0x40, 0},
        {"&left", 276, 0, 4 | 0x40, 0},
        {"right", 275, 0, 0x40, 0},
        {"down", 274, 0, 0x40, 0},
        {"[5]", 261, '5', 0, 0},
        {"[.]", 266, '.', 0, 0},
        {"[-]", 269, '-', 0, 0},
        {"enter", 271, '\n', 0, 0},
        {"equals", 272, '=', 0, 0},
        {"[=]", 272, '=', 0, 0},
        {"PgUp", 280, 0, 0x40, 0},
        {"page down", 281, 0, 0x40, 0},
        {"backspace", 8, 0, 0x40, 0},
        {"delete", 127, 0, 0x40, 0},
        {"tab", 9, 0, 0, 0},
        {"escape", 27, 0, 0, 0},
        {"f1", 282, 0, 0x40, 0},
        {"^f15", 296, 0, 2 | 0x40, 0},
        {"leftshift", 304, 0, 0, 0},      // a key-code name, any case
        {"#CapsLock", 301, 0, 1, 0},
        {"f16", 0, 0, 0, kError},
        {"nosuchkey", 0, 0, 0, kError},
        {"", 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        // A fresh capture for each case keeps the count to this description's own messages.
        LogCapture log;
        MonoObject* event = FromKeyDescription(c.text);
        ASSERT_NE(event, nullptr);
        const InputEvent& record = *Record(event);
        // Holds for the failing rows as well: an unknown, empty or null description still gives a
        // key-down event, with key code 0.
        EXPECT_EQ(record.type, InputEvent::kKeyDown);
        EXPECT_EQ(record.keycode, c.keyCode);
        EXPECT_EQ(record.character, c.character);
        EXPECT_EQ(record.modifiers, c.modifiers);
        EXPECT_EQ(log.CountContaining("Unable to find a key named"), static_cast<size_t>(c.logged));
    }
}

TEST_F(EventTest, ModifierPropertiesOwnOneBitEach)
{
    MonoObject* event = Probe("GUIBindingsProbe", "NewEvent");
    InputEvent& record = *Record(event);
    const struct
    {
        const char* name;
        uint32_t bit;
    } cases[] = {{"shift", 1}, {"control", 2}, {"alt", 4}, {"command", 8}, {"numeric", 0x10}, {"capsLock", 0x20}};
    // The six bits of the table plus 0x40, the function-key bit, which has no setter and must
    // survive the others.
    const uint32_t all = 0x7F;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string getter = std::string("get_") + c.name;
        const std::string setter = std::string("set_") + c.name;
        for (bool on : {true, false})
        {
            // Starts with just the tested bit in the wrong state, so a setter that does nothing
            // fails. For shift, switching on goes from 0x7E to 0x7F and switching off from 0x7F to
            // 0x7E.
            record.modifiers = on ? all & ~c.bit : all;
            MonoBoolean value = on;
            // The runtime takes value types by address, so value has to live until the call
            // returns.
            void* arguments[] = {&value};
            Call("Event", setter.c_str(), event, arguments, 1);
            EXPECT_EQ(record.modifiers, on ? all : all & ~c.bit) << "the other bits stay";
            EXPECT_EQ(CallBool("Event", getter.c_str(), event), on);
        }
    }
    record.modifiers = 0x40;
    EXPECT_TRUE(CallBool("Event", "get_functionKey", event));
    // 0x3F is the six settable bits together; none of them may count as the function key.
    record.modifiers = 0x3F;
    EXPECT_FALSE(CallBool("Event", "get_functionKey", event));
    EXPECT_EQ(mono_class_get_method_from_name(EngineClass("Event"), "set_functionKey", 1), nullptr) << "read only";
}

TEST_F(EventTest, KeyAndMouseClassesFollowTheType)
{
    MonoObject* event = Probe("GUIBindingsProbe", "NewEvent");
    // Walks past both groups, so the types from 6 to 14 must answer false to both questions.
    for (int type = 0; type <= 14; ++type)
    {
        SCOPED_TRACE(type);
        Record(event)->type = type;
        EXPECT_EQ(CallBool("Event", "get_isKey", event), type == 4 || type == 5);
        EXPECT_EQ(CallBool("Event", "get_isMouse", event), type >= 0 && type <= 3);
    }
}

TEST_F(EventTest, EqualityAndHash)
{
    MonoObject* a = FromKeyDescription("a");
    MonoObject* sameKey = FromKeyDescription("a");
    MonoObject* shiftA = FromKeyDescription("#a");
    MonoObject* b = FromKeyDescription("b");
    EXPECT_TRUE(Equal(a, sameKey));
    EXPECT_TRUE(Equal(a, a));
    EXPECT_FALSE(Equal(a, shiftA)) << "modifiers differ";
    EXPECT_FALSE(Equal(a, b));
    EXPECT_FALSE(Equal(a, nullptr));
    // An object of another class must compare unequal instead of raising a cast error.
    EXPECT_FALSE(Equal(a, reinterpret_cast<MonoObject*>(ScriptingStringNew("a"))));
    EXPECT_EQ(Hash(a), 97 * 37);
    // The product is 3589, already odd, so or-ing in the shift bit gives 3589 again. The two
    // events share a hash although they are unequal, which hashing permits.
    EXPECT_EQ(Hash(shiftA), 97 * 37 | 1);

    const Vector2f at(1.5f, -2.0f);
    MonoObject* down = MouseEvent(InputEvent::kMouseDown, at, 0);
    // Floats just below 2 in magnitude are about 1.2e-7 apart, so adding 1e-6 gives a number that
    // really differs from -2.
    MonoObject* downNear = MouseEvent(InputEvent::kMouseDown, Vector2f(1.5f, -2.0f + 1e-6f), 0);
    MonoObject* downFar = MouseEvent(InputEvent::kMouseDown, Vector2f(1.5f, -1.0f), 0);
    MonoObject* up = MouseEvent(InputEvent::kMouseUp, at, 0);
    EXPECT_TRUE(Equal(down, downNear)) << "within the vector's tolerance";
    EXPECT_FALSE(Equal(down, downFar));
    EXPECT_FALSE(Equal(down, up)) << "types differ";
    Record(a)->keycode = 0;
    // The key event has no modifiers either, so the modifiers agree and cannot be what makes the
    // pair unequal.
    Record(down)->modifiers = 0;
    EXPECT_FALSE(Equal(a, down)) << "a key event and a mouse event";

    // The mouse hash is the position's hash times 37, or-ed with the modifiers.
    Vector2f position = at;
    // An instance method of a value type takes a pointer to the raw value as its target, not a
    // boxed object; the result comes back boxed.
    MonoObject* vectorHash = mono_runtime_invoke(mono_class_get_method_from_name(EngineClass("Vector2"), "GetHashCode", 0), &position, nullptr, nullptr);
    ASSERT_NE(vectorHash, nullptr);
    Record(down)->modifiers = 8;
    // Multiplies as unsigned because signed overflow is undefined in C++, while the managed int
    // product simply wraps to the same bits.
    EXPECT_EQ(Hash(down), static_cast<int32_t>(static_cast<uint32_t>(IntResult(vectorHash)) * 37u | 8u));

    // Other kinds are equal only to themselves.
    MonoObject* repaint = MouseEvent(InputEvent::kRepaint, at, 0);
    MonoObject* otherRepaint = MouseEvent(InputEvent::kRepaint, at, 0);
    EXPECT_TRUE(Equal(repaint, repaint));
    EXPECT_FALSE(Equal(repaint, otherRepaint));
    // The position is (1.5, -2) here too, yet the expected hash is a bare 37: the position has no
    // share in it.
    EXPECT_EQ(Hash(repaint), 37);
}

TEST_F(EventTest, TextNamesTheTypeModifiersAndKey)
{
    MonoObject* command = Probe("GUIBindingsProbe", "NewEvent");
    Record(command)->type = 14;
    Record(command)->SetCommandName("Copy");
    MonoObject* repaint = MouseEvent(InputEvent::kRepaint, Vector2f(0, 0), 0);
    const struct
    {
        const char* name;
        MonoObject* event;
        // Fragments that must each occur somewhere, leaving the layout between them open. For "a"
        // the character is printed as its number, 97, and the key by its name.
        std::vector<std::string> parts;
    } cases[] = {
        {"key without a character", FromKeyDescription("^&a"), {"KeyDown", "Control, Alt", "KeyCode:A"}},
        {"key with a character", FromKeyDescription("a"), {"KeyDown", "Character:97", "KeyCode:A"}},
        {"function key", FromKeyDescription("up"), {"FunctionKey", "UpArrow"}},
        {"mouse", MouseEvent(InputEvent::kMouseDrag, Vector2f(3, 4), 1), {"MouseDrag", "Shift"}},
        {"command", command, {"ExecuteCommand", "\"Copy\""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string text = CallString("Event", "ToString", c.event);
        for (const std::string& part : c.parts)
            EXPECT_NE(text.find(part), std::string::npos) << text << " lacks " << part;
    }
    // Compared as a whole, since nothing may follow the type name for this kind of event.
    EXPECT_EQ(CallString("Event", "ToString", repaint), "Repaint");
}

TEST_F(EventTest, TheMouseRayIsFixedAndItsSetterIgnored)
{
    MonoObject* event = Probe("GUIBindingsProbe", "NewEvent");
    // Nines differ from each expected component, so a setter that stored the ray would show up in
    // the values read back.
    float ignored[6] = {9, 9, 9, 9, 9, 9};
    void* arguments[] = {ignored};
    Call("Event", "set_mouseRay", event, arguments, 1);
    EXPECT_EQ(raised, "");
    MonoObject* ray = Call("Event", "get_mouseRay", event, nullptr, 0);
    ASSERT_NE(ray, nullptr) << raised;
    // Points into the boxed ray, so it is valid only as long as that object is.
    const float* values = static_cast<const float*>(mono_object_unbox(ray));
    const float expected[6] = {0, 1, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
}

// Setting the current event points the GUI state at that event's record; null goes back to the
// master event, and raises when there is none.
TEST_F(EventTest, SettingTheCurrentEvent)
{
    MonoObject* savedMaster = GetStatic("s_MasterEvent");
    MonoObject* savedCurrent = GetStatic("s_Current");
    // The statics are the only references to the saved events while the test replaces them.
    const ScriptingGCHandle keepMaster = savedMaster != nullptr ? ScriptingGCHandleNewPinned(savedMaster) : ScriptingGCHandle();
    // Pinning also keeps the objects in place, so the raw pointers held in these locals are still
    // right when they are written back.
    const ScriptingGCHandle keepCurrent = savedCurrent != nullptr ? ScriptingGCHandleNewPinned(savedCurrent) : ScriptingGCHandle();

    // With the master cleared directly, setting null has nothing to fall back on and must raise.
    SetStatic("s_MasterEvent", nullptr);
    SetCurrent(nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and lets a message follow the exception's name.
    EXPECT_EQ(raised.rfind("System.NullReferenceException", 0), 0u) << raised;
    EXPECT_EQ(Call("Event", "get_current", nullptr, 0), nullptr);

    // With the static still null this has to create the master event as well as make it current.
    Call("Event", "Internal_MakeMasterEventCurrent", nullptr, 0);
    MonoObject* master = GetStatic("s_MasterEvent");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(Call("Event", "get_current", nullptr, 0), master);
    EXPECT_EQ(&state->GetEvent(), Record(master));

    MonoObject* other = FromKeyDescription("x");
    SetCurrent(other);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(Call("Event", "get_current", nullptr, 0), other);
    EXPECT_EQ(&state->GetEvent(), Record(other)) << "the record itself, not a copy";

    SetCurrent(nullptr);
    EXPECT_EQ(raised, "");
    // The fallback is the same master object as before, not a new one.
    EXPECT_EQ(Call("Event", "get_current", nullptr, 0), master);
    EXPECT_EQ(&state->GetEvent(), Record(master));

    // Restoring the statics writes fields alone and would leave the GUI state pointing at the
    // record of an event that belongs to this test.
    state->SetEvent(nullptr);
    SetStatic("s_MasterEvent", savedMaster);
    SetStatic("s_Current", savedCurrent);
    // Freed only after the statics hold the events again, and under the same null test that
    // decided whether a handle was made.
    if (savedMaster != nullptr)
        ScriptingGCHandleFree(keepMaster);
    if (savedCurrent != nullptr)
        ScriptingGCHandleFree(keepCurrent);
}
