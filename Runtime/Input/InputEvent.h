#pragma once
// InputEvent: one GUI input event (mouse, touch-emulated mouse, key, command, layout or repaint
// request). Events are queued, copied and handed to scripts by value, so the record owns its
// command name and copies it deeply.
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class InputEvent
{
public:
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,      // never queued: only moves the GUI's last known mouse position
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kIgnore = 11,   // a newly made event; the event queue skips it
        kUsed = 12,     // a script has used the event
    };

    InputEvent();
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Copies name (null for none) into storage of the event's own.
    void SetCommandName(const char* name);
    // The event's command name, or null; valid while the event lives and keeps it.
    const char* GetCommandName() const { return m_CommandName; }

    int32_t type;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button;
    uint32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;     // UTF-16 unit
    uint16_t keycode;

private:
    void CopyFields(const InputEvent& other);

    // Zero-terminated, new[] of length + 1 bytes (operator new: label NewDelete); null for none.
    char* m_CommandName;
};
