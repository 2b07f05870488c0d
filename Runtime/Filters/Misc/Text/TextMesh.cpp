/*
 * Turns a text component into a 3D mesh. ApplyToMesh asks the layout cache for a generator,
 * derives an offset and a scale from its text rectangle, and copies the generator's geometry into
 * the component's own mesh, which GetMesh creates on first use. RefreshAllTextMeshes repeats this
 * for the live objects, and InstallTextMeshRefreshHooks hands that function to the fonts along
 * with the cache's Flush. Flush deletes generators, so the references ApplyToMesh takes are not
 * kept beyond the call.
 */
#include "Runtime/Filters/Misc/Text/TextMesh.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>
#include <vector>

namespace
{
    // The built-in font of text meshes without a font of their own, looked up once.
    Font* BuiltinFont()
    {
        static PPtr<Font> builtin;
        static bool lookedUp = false;
        if (!lookedUp)
        {
            // Set before the lookup, so a failed one is not repeated: the null reference stays.
            lookedUp = true;
            Object* object = GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf");
            builtin = PPtr<Font>(object != nullptr && object->GetClassID() == ClassID(Font) ? static_cast<Font*>(object) : nullptr);
        }
        return builtin;
    }
}

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) { m_LastMatrix.SetIdentity(); }

TextMesh::~TextMesh()
{
    if (m_Mesh != nullptr)
        DeleteObjectWithLabel(m_Mesh);
}

void TextMesh::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Component)) == nullptr)
        Component::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Component), "TextMesh", sizeof(TextMesh), &ProduceObject<TextMesh>, false);
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    return BuiltinFont();
}

Mesh* TextMesh::GetMesh()
{
    if (m_Mesh == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemGeometry, kCreateObjectDefault));
        if (m_Mesh == nullptr)
            return nullptr;
        m_Mesh->Reset();
        m_Mesh->AfterLoad(kAfterLoadCopySerializedData);
        m_Mesh->SetHideFlags(13);
    }
    return m_Mesh;
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    Font* font = GetFont();
    TextMeshGenerator2* generator;
    {
        const UTF16String text(m_Text.c_str());
        generator = &TextMeshGenerator2::Get(text, font, m_Anchor, m_Alignment, 0, m_TabSize, m_LineSpacing, m_RichText, false, m_FontSize,
                                             m_FontStyle);
    }

    const Rectf& rect = generator->GetTextRect();
    const float w = rect.width, h = rect.height;
    // With a box of width -w and height 2h the offset moves the anchor point of the text to the
    // origin. For w = 10 and h = 4, anchor 4 gives (-5, 2) and anchor 8 gives (-10, 4).
    Vector2f offset = generator->GetTextOffset(Rectf(0, 0, -w, 2 * h));
    // Centred lines lie around x = 0 and right-aligned ones end there; this brings the left edge
    // back to 0 before the anchor counts. With w = 10, anchor 1 and alignment 2, x is -5 + 10 = 5,
    // so lines in -10..0 land in -5..5.
    if (m_Alignment == 1)
        offset.x += w / 2;
    else if (m_Alignment == 2)
        offset.x += w;

    const float scale = m_CharacterSize * (font != nullptr ? font->m_PixelScale : 0.1f);
    // Translation x scale: the scale applies first.
    m_LastMatrix.SetTranslate(Vector3f(offset.x * scale, offset.y * scale, m_OffsetZ));
    // Layout y grows downwards and mesh y upwards, hence the minus.
    m_LastMatrix.Scale(Vector3f(scale, -scale, scale));

    const TextMeshGeometry& geometry = generator->GetGeometry();
    mesh->Clear(true);
    CopyTextGeometryToMesh(geometry, &m_LastMatrix, *mesh);

    // The layout's box moved by the same matrix: the centre through it, the extents through the
    // absolute values of its 3 x 3 part.
    const Vector3f lo = geometry.boundsMin, hi = geometry.boundsMax;
    const Vector3f centre((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
    const Vector3f extent((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f);
    // The y row holds -scale; without the absolute values that extent would turn negative.
    Vector3f movedExtent;
    for (int row = 0; row < 3; ++row)
        movedExtent[row] = std::fabs(m_LastMatrix.Get(row, 0)) * extent.x + std::fabs(m_LastMatrix.Get(row, 1)) * extent.y +
                           std::fabs(m_LastMatrix.Get(row, 2)) * extent.z;
    mesh->SetBounds(AABB(m_LastMatrix.MultiplyPoint3(centre), movedExtent));
    // The game object's mesh renderer takes its mesh through the mesh filter, which this engine
    // does not have yet; the mesh is rebuilt either way.
}

void RefreshAllTextMeshes()
{
    if (Object::GetClassInfo(ClassID(TextMesh)) == nullptr)
        return;
    dynamic_array<int32_t> ids(kMemDynamicArray);
    Object::FindAllDerivedObjectIDs(ClassID(TextMesh), &ids, false);
    // Resolved at its turn, so an ID whose object is gone is skipped.
    for (int32_t id : ids)
        if (Object* object = Object::FindByInstanceID(id))
            static_cast<TextMesh*>(object)->ApplyToMesh();
}

void InstallTextMeshRefreshHooks()
{
    // Read first and written back whole, so the other hooks keep their values.
    Font::TextureRebuildHooks hooks = Font::GetTextureRebuildHooks();
    hooks.flushTextLayouts = &TextMeshGenerator2::Flush;
    hooks.refreshAllTextMeshes = &RefreshAllTextMeshes;
    Font::SetTextureRebuildHooks(hooks);
}
