#pragma once
// Stand-in for the text mesh cache of the text and font area: a level change and shutdown
// delete every cached text mesh generator, each frame ages them. No text is laid out yet, so the cache is always
// empty. The text area replaces this file.

class TextMeshGenerator2
{
public:
    static void Flush() {}
    // Per frame: deletes the text meshes unused during the last 6 frames.
    static void GarbageCollect() {}
};
