#pragma once
// Stand-in for the render loop's pass-caching flag: set while consecutive passes may reuse the
// device's current texture combiners, cleared by the render loop otherwise. The OpenGL ES 1.1
// device reads it before setting up texture stages. The render loops replace this file; until
// they exist nothing sets the flag except tests. Main thread only.

bool IsRenderLoopPassCachingEnabled();
void SetRenderLoopPassCachingEnabled(bool enabled);
