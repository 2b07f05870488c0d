// Internal calls of MirelEngine.Font: the material, glyph queries, the names of a dynamic font,
// the glyph records and glyph caching, over Runtime/Filters/Misc/Font.
#include "Runtime/ExportGenerated/FontBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Filters/Misc/Text/RichText.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"

#include <mono/metadata/object.h>

#include <string>
#include <vector>

// The strings of a managed string array as UTF-8 (MirelEngineGameCenterPlatform.cpp).
std::vector<std::string> ScriptingStringArrayToVector(MonoArray* array);

namespace
{
// The fields both glyph records carry under the same names.
template<class From, class To>
void CopyGlyphFields(const From& from, To& to)
{
    // Only members that assign directly in both directions belong here. The two converters handle
    // flipped themselves because its representation differs, and lastUsedFrame is set on the
    // native side alone.
    to.index = from.index;
    to.vert = from.vert;
    to.uv = from.uv;
    to.width = from.width;
    to.size = from.size;
    to.style = from.style;
}
}

ScriptingCharacterInfo CharacterInfoToScripting(const CharacterInfo& info)
{
    // Value-initialised, so a member that nothing below assigns reaches managed code as zero
    // instead of leftover stack bytes.
    ScriptingCharacterInfo result{};
    CopyGlyphFields(info, result);
    result.flipped = info.flipped ? 1 : 0;
    return result;
}

// Undoes CharacterInfoToScripting except for lastUsedFrame, which script never receives: a record
// read by script and written back returns with 0 there. Any non-zero flipped counts as true, so a
// 2 from script would read back as 1.
CharacterInfo CharacterInfoFromScripting(const ScriptingCharacterInfo& info)
{
    CharacterInfo result;
    CopyGlyphFields(info, result);
    result.lastUsedFrame = 0;
    result.flipped = info.flipped != 0;
    return result;
}

namespace
{
// A wrapper without a live native font raises a managed exception here instead of yielding null,
// so callers use the reference unchecked.
Font& FontOf(MonoObject* self)
{
    return *ScriptingWrapperToOrRaise<Font>(self);
}

// The pointer to member picks which cached class to return, so one manager check serves both array
// getters.
MonoClass* FontBindingClass(MonoClass* CommonScriptingClasses::*entry)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().*entry : nullptr;
}

MonoObject* Font_Get_Custom_PropMaterial(MonoObject* self)
{
    Mirel::Material* material = FontOf(self).m_DefaultMaterial;
    return material != nullptr ? GetScriptingWrapper(material) : nullptr;
}

// The reference is taken as the wrapper names it; a wrapper whose material is gone leaves a
// reference that resolves to nothing.
void Font_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    // Instance ID 0 refers to no object, so assigning null from script clears the material.
    FontOf(self).m_DefaultMaterial.SetInstanceID(material != nullptr ? ScriptingWrapperInstanceID(material) : 0);
}

// Takes one UTF-16 unit and no size or style, unlike Font_CUSTOM_GetCharacterInfo; a character
// above U+FFFF needs two units and cannot be asked for whole.
MonoBoolean Font_CUSTOM_HasCharacter(MonoObject* self, uint16_t character)
{
    return FontOf(self).HasCharacter(character);
}

// Builds a new array on each call, so script edits to it reach the font only through the setter.
MonoArray* Font_Get_Custom_PropFontNames(MonoObject* self)
{
    const Font::FontNames& names = FontOf(self).GetFontNames();
    MonoArray* array = ScriptingArrayNew(FontBindingClass(&CommonScriptingClasses::string), static_cast<int>(names.size()));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < names.size(); ++i)
        mono_array_setref(array, i, ScriptingStringNewLength(names[i].data(), static_cast<int>(names[i].size())));
    return array;
}

void Font_Set_Custom_PropFontNames(MonoObject* self, MonoArray* names)
{
    Font& font = FontOf(self);
    // Raised before the list is built, so the font keeps its names when script passes null.
    if (names == nullptr)
        RaiseNullReferenceException();
    Font::FontNames converted;
    for (const std::string& name : ScriptingStringArrayToVector(names))
        converted.push_back(Font::FontString(name.data(), name.size()));
    font.SetFontNames(converted);
}

MonoArray* Font_Get_Custom_PropCharacterInfo(MonoObject* self)
{
    const Font::CharacterInfos& records = FontOf(self).GetCharacterRects();
    MonoArray* array = ScriptingArrayNew(FontBindingClass(&CommonScriptingClasses::characterInfo), static_cast<int>(records.size()));
    if (array == nullptr)
        return nullptr;
    // The records are values laid out inline in the array, so they are written in place without
    // mono_array_setref. The native struct must match the managed one in size and layout: element
    // i is taken to start at i * sizeof(ScriptingCharacterInfo).
    ScriptingCharacterInfo* elements = static_cast<ScriptingCharacterInfo*>(ScriptingArrayElements(array, sizeof(ScriptingCharacterInfo)));
    for (size_t i = 0; i < records.size(); ++i)
        elements[i] = CharacterInfoToScripting(records[i]);
    return array;
}

void Font_Set_Custom_PropCharacterInfo(MonoObject* self, MonoArray* infos)
{
    Font& font = FontOf(self);
    if (infos == nullptr)
        RaiseNullReferenceException();
    const int count = ScriptingArrayLength(infos);
    const ScriptingCharacterInfo* elements = static_cast<const ScriptingCharacterInfo*>(ScriptingArrayElements(infos, sizeof(ScriptingCharacterInfo)));
    Font::CharacterInfos records;
    records.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        records.push_back(CharacterInfoFromScripting(elements[i]));
    // Replaces the whole set instead of merging; the old records end up in the local vector and
    // are freed on return.
    font.GetCharacterRects().swap(records);
    // Has to follow the swap, or it would work from the old records.
    font.CacheRects();
}

void Font_CUSTOM_RequestCharactersInTexture(MonoObject* self, MonoString* characters, int size, int style)
{
    Font& font = FontOf(self);
    if (characters == nullptr)
        RaiseNullReferenceException();
    // Points into the managed string without copying. The length passed below counts UTF-16 units,
    // so a surrogate pair counts as 2. The empty format list means one size and style for the
    // whole text.
    const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(characters));
    font.CacheFontForText(units, mono_string_length(characters), size, style, std::vector<TextFormatChange>());
}

// Looks up a glyph already in the texture and does not request a missing one: the answer is then
// false and info stays untouched.
MonoBoolean Font_CUSTOM_GetCharacterInfo(MonoObject* self, uint16_t character, ScriptingCharacterInfo* info, int size, int style)
{
    Font& font = FontOf(self);
    if (!font.HasCharacterInTexture(character, size, style))
        return false;
    // These three echo the request; only the rects, flip and width come from the font.
    info->index = character;
    info->size = size;
    info->style = style;
    bool flipped = false;
    font.GetCharacterRenderInfo(character, size, style, info->vert, info->uv, flipped);
    info->flipped = flipped ? 1 : 0;
    info->width = font.GetCharacterWidth(character, size, style);
    return true;
}
}

// Mono finds these functions by managed class and method name, so the names and parameter lists
// must stay in step with the managed declarations.
MIREL_INTERNAL_CALL(Font, get_material, Font_Get_Custom_PropMaterial)
MIREL_INTERNAL_CALL(Font, set_material, Font_Set_Custom_PropMaterial)
MIREL_INTERNAL_CALL(Font, HasCharacter, Font_CUSTOM_HasCharacter)
MIREL_INTERNAL_CALL(Font, get_fontNames, Font_Get_Custom_PropFontNames)
MIREL_INTERNAL_CALL(Font, set_fontNames, Font_Set_Custom_PropFontNames)
MIREL_INTERNAL_CALL(Font, get_characterInfo, Font_Get_Custom_PropCharacterInfo)
MIREL_INTERNAL_CALL(Font, set_characterInfo, Font_Set_Custom_PropCharacterInfo)
MIREL_INTERNAL_CALL(Font, RequestCharactersInTexture, Font_CUSTOM_RequestCharactersInTexture)
MIREL_INTERNAL_CALL(Font, GetCharacterInfo, Font_CUSTOM_GetCharacterInfo)
