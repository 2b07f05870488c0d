#pragma once
// Stand-in for what engine start-up and shutdown do with two services of the textures area: the
// screen manager and the pool of temporary render textures. Here they are only created and
// destroyed; their per-frame work, resolution requests and orientation mask come with that area,
// which replaces this file.

class ScreenManager
{
};

class RenderBufferManager
{
};

// Create the instance (once; a second call keeps the first) and destroy it.
void InitializeScreenManager();
void ReleaseScreenManager();
// The screen manager, or null before InitializeScreenManager and after ReleaseScreenManager.
ScreenManager* GetScreenManager();

void InitializeRenderBufferManager();
void CleanupRenderBufferManager();
// The pool, or null before InitializeRenderBufferManager and after CleanupRenderBufferManager.
RenderBufferManager* GetRenderBufferManager();
