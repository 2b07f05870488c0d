/*
 * Lets a texture object stand in for a GPU texture owned elsewhere: Create builds and registers it
 * once, and each Lend swaps the borrowed ID and size in, while the object's own ID waits for the
 * destructor.
 */
#include "PlatformDependent/iPhonePlayer/Blit/LowerResBlitTexture.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
constexpr int kHiddenAndNeverSaved = 13;
} // namespace

LowerResBlitTexture* LowerResBlitTexture::Create(MemLabelId label)
{
    void* memory = MallocAlignedWithLabel(sizeof(LowerResBlitTexture), static_cast<int>(alignof(LowerResBlitTexture)), label, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    LowerResBlitTexture* texture = new (memory) LowerResBlitTexture(label, kCreateObjectDefault);
    Object::AssignNewInstanceID(texture);
    texture->Reset();
    texture->AfterLoad(kAfterLoadFromCode);
    texture->SetHideFlags(kHiddenAndNeverSaved);
    return texture;
}

LowerResBlitTexture::LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode), m_OwnTextureID(m_TexID) {}

LowerResBlitTexture::~LowerResBlitTexture()
{
    // The base destructor runs after this body and must find the object's own ID, or the lender's
    // texture would be treated as its own.
    m_TexID = m_OwnTextureID;
}

void LowerResBlitTexture::Lend(TextureID texture, int width, int height)
{
    m_TexID = texture;
    m_Width = width;
    m_Height = height;
    // Width 256 gives 0.00390625; a zero or negative size gives 0 instead of a division by zero.
    texelSizeX = width > 0 ? 1.0f / static_cast<float>(width) : 0.0f;
    texelSizeY = height > 0 ? 1.0f / static_cast<float>(height) : 0.0f;
}
