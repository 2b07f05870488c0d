#pragma once
// What the Texture2D internal calls decide on their own, for their callers and tests.

// The compression request LoadImage hands to Texture2D::LoadImage for a texture of the format:
// 2 for the DXT formats (10, 11, 12), whose contents are meant to stay compressed, else 0.
int LoadImageCompressionRequest(int textureFormat);
