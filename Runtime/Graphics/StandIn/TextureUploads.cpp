/*
 * The upload call has an empty body and changes no state.
 */
#include "Runtime/Graphics/StandIn/TextureUploads.h"

void UploadTexturesLoadedOnThread()
{
}
