/*
 * Provides the upload call as a step that does nothing.
 */
#include "Runtime/Misc/StandIn/TextureUploads.h"

void UploadTexturesLoadedOnThread()
{
}
