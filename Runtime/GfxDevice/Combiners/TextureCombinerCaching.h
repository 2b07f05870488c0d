#pragma once
// Texture-combiner caching: set while the vertex-lit loop draws its objects (consecutive passes
// may then reuse the device's current texture combiners), cleared while renderables draw and when
// the loop ends. The OpenGL ES 1.1 device reads it before setting up texture stages. Main thread
// only.

bool GetTextureCombinerCaching();
void SetTextureCombinerCaching(bool enabled);
