#pragma once
// Stand-in for what background loading uses of the textures area: the upload of textures whose
// pixel data the loading thread has read. No texture class exists yet, so nothing is ever
// pending and the call returns at once. The textures area replaces this file.

// Main thread: uploads the textures read on the loading thread since the last call.
void UploadTexturesLoadedOnThread();
