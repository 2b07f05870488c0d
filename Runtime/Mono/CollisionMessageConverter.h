#pragma once
// How a collision message's record becomes the managed Collision its script receives. The
// conversion needs the engine's script API (its managed Collision and ContactPoint layouts), which
// sits above this area: the script API installs its converter when its internal calls are
// registered, and the message dispatch here only calls what was installed.
#include <mono/metadata/object.h>

struct CollisionRecord;

typedef MonoObject* (*CollisionMessageConverter)(const CollisionRecord& collision);

// Installs the converter (null removes it).
void SetCollisionMessageConverter(CollisionMessageConverter converter);

// The installed converter; null until one is installed.
CollisionMessageConverter GetCollisionMessageConverter();
