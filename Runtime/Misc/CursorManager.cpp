/*
 * Keeps one lazily created cursor record: setting a cursor overwrites the default and the current
 * one together, and cleanup nulls the pointer after the delete, so a later request starts from an
 * unset cursor.
 */
#include "Runtime/Misc/CursorManager.h"

namespace
{
    CursorManager* s_CursorManager = nullptr;
}

void CursorManager::SetCursor(Object* texture, float hotspotX, float hotspotY)
{
    if (texture == nullptr)
        return;
    Cursor cursor;
    cursor.kind = 0;
    cursor.texture.SetInstanceID(texture->GetInstanceID());
    cursor.hotspotX = hotspotX;
    cursor.hotspotY = hotspotY;
    m_DefaultCursor = cursor;
    m_CurrentCursor = cursor;
    m_CursorSet = true;
}

CursorManager& GetCursorManager()
{
    if (s_CursorManager == nullptr)
        s_CursorManager = new CursorManager();
    return *s_CursorManager;
}

void CleanupCursorManager()
{
    delete s_CursorManager;
    s_CursorManager = nullptr;
}
