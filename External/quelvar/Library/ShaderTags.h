#pragma once
// The tag table: tag names and tag values (Queue, RenderType, ForceSupported, True, ...) as dense
// integer IDs. Texts compare without regard to ASCII case; the first form seen is the one kept.
// The first text ever added gets 0.
//
// Thread: locked; the parser adds tags on the loading thread, passes read them on the main thread.
#include <string>

namespace Quelvar
{
    // The text's ID, adding the text when it is absent.
    int GetTagID(const std::string& text);
    // The stored text, or "<unknown tag>" when no entry has that ID.
    std::string GetTagName(int id);
    // Empties the table: IDs start again at 0 (the shader globals' clean-up).
    void ClearTagTable();
}
