#pragma once
// TextMesh (class 102): a component that shows a text as a mesh in the 3D scene. Of the
// component this engine holds the mesh refresh that a font runs on every live text mesh after
// its glyph texture was rebuilt or the font was loaded (RefreshAllTextMeshes). The class is not
// registered by the engine (nothing creates one); RegisterClass is there for tools and tests.
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <string>

class Font;
class Mesh;

class TextMesh : public Component
{
public:
    static constexpr int kClassID = ClassID(TextMesh);

    TextMesh(MemLabelId label, ObjectCreationMode mode);
    ~TextMesh() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    // The font when the reference resolves to a live font, else the built-in "Arial.ttf"
    // (looked up once and kept).
    Font* GetFont() const;
    // The component's own mesh, made on first use (hide flags 13, never saved).
    Mesh* GetMesh();
    // Lays the text out through the layout cache and copies the layout into the mesh, scaled by
    // character size x the font's pixel scale (y up) and moved by the anchor and alignment
    // offsets; then hands the mesh to the game object's mesh renderer when there is one.
    void ApplyToMesh();
    // The matrix ApplyToMesh applied to the layout the last time (tests).
    const Matrix4x4f& GetLastMeshMatrix() const { return m_LastMatrix; }

    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_CharacterSize = 1;
    float m_LineSpacing = 1;
    float m_TabSize = 4;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    bool m_RichText = true;

private:
    Mesh* m_Mesh = nullptr;
    Matrix4x4f m_LastMatrix;
};

// Every live object derived from TextMesh rebuilds its mesh.
void RefreshAllTextMeshes();
// Connects the fonts' glyph texture to the layout cache and the text meshes (engine start-up).
void InstallTextMeshRefreshHooks();
