#pragma once
// The screen copies of grab passes (External/quelvar/Library/GrabPasses.h), made through the
// render manager's current camera into temporary render textures of the pool: the default grab
// takes a new texture every time (the previous one goes back), a named grab copies the screen once
// per name until the render loop's cleanup releases them all. The class registration installs the
// handler. Main thread only.
namespace Quelvar
{
struct GrabPassHandler;
}

const Quelvar::GrabPassHandler& GetCameraGrabPassHandler();
