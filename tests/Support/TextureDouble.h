#pragma once
// A texture object without pixels for tests of code that works on every live texture (quality
// settings, screenshots): it answers the class ID it is given (a kind derived from Texture), says
// whether it has mip maps as told, and counts ApplySettings and ReloadToGfxDevice.
#include "Runtime/Graphics/Texture.h"

class TextureDouble : public Texture
{
public:
    TextureDouble(MemLabelId label, int classID) : Texture(label, kCreateObjectDefault), m_ClassID(classID) {}

    int GetClassID() const override { return m_ClassID; }
    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return 4; }
    int GetDataHeight() const override { return 4; }
    bool HasMipMap() const override { return hasMipMap; }
    int CountMipmaps() const override { return hasMipMap ? 3 : 1; }
    void ApplySettings() override
    {
        ++applyCount;
        Texture::ApplySettings();
    }
    void ReloadToGfxDevice() override { ++reloadCount; }

    bool hasMipMap = false;
    int applyCount = 0;
    int reloadCount = 0;

private:
    int m_ClassID;
};

// A registered TextureDouble with the next run-time ID on the BaseObject label; deleted with
// DeleteObjectWithLabel or DeleteObjectImmediate.
inline TextureDouble* NewRegisteredTextureDouble(int classID)
{
    void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(TextureDouble));
    TextureDouble* texture = new (memory) TextureDouble(kMemBaseObject, classID);
    Object::AssignNewInstanceID(texture);
    return texture;
}
