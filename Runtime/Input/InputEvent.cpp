/*
 * Gives the event value semantics over one owned string: CopyFields copies the plain members,
 * while names go through CopyName, so each event frees only a buffer it allocated itself.
 */
#include "Runtime/Input/InputEvent.h"

#include <cstring>

namespace
{
    char* CopyName(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        const size_t length = std::strlen(name);
        char* copy = new char[length + 1];
        std::memcpy(copy, name, length + 1);
        return copy;
    }
}

InputEvent::InputEvent()
    : type(kIgnore), mousePosition(0.0f, 0.0f), delta(0.0f, 0.0f), button(0), modifiers(0), pressure(0.0f), clickCount(0),
      character(0), keycode(0), m_CommandName(nullptr)
{
}

InputEvent::InputEvent(const InputEvent& other) : m_CommandName(nullptr)
{
    CopyFields(other);
    m_CommandName = CopyName(other.m_CommandName);
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // Copy the name before releasing ours, so that assigning an event to itself keeps it.
    char* name = CopyName(other.m_CommandName);
    CopyFields(other);
    delete[] m_CommandName;
    m_CommandName = name;
    return *this;
}

InputEvent::~InputEvent()
{
    delete[] m_CommandName;
}

void InputEvent::SetCommandName(const char* name)
{
    // The copy is made before the old name is freed, so name may point into this event's own
    // buffer.
    char* copy = CopyName(name);
    delete[] m_CommandName;
    m_CommandName = copy;
}

// Both copy operations go through this list, so a new plain field has to be added here or copies
// will miss it. The name stays out because it needs its own allocation.
void InputEvent::CopyFields(const InputEvent& other)
{
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keycode = other.keycode;
}
