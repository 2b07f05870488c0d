#pragma once
// Camera renders read back from the OpenGL ES 1.1 device (Mesa pbuffer); see
// CameraGLESTestSupport.h.
#include "tests/Runtime/Camera/CameraGLESTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES11TestFixture.h"

using CameraGLES11Test = CameraGLESTest<GLES11DeviceTest>;
