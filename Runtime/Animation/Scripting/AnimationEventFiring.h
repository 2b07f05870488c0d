#pragma once
// Animation events reach the scripts: FireAnimationEvent calls the event's method on every script
// component of the animated object that has it, with the event's argument. The scripting side of
// the animation area (target mirel_animation_scripting, built with the scripting runtime). Main
// thread only.
class AnimationState;
class Component;
struct AnimationEvent;

// Calls the method named by the event on each script component of owner's game object, in
// component order, with no argument or the one its single parameter takes (float, int, enum,
// string, engine object, AnimationEvent). Objects the methods destroy go after each call; a
// returned enumerator starts a coroutine. False when the game object is not active (nothing is
// called), true otherwise.
bool FireAnimationEvent(AnimationEvent& event, AnimationState& state, Component* owner);

// Makes the animation states fire their events through FireAnimationEvent; called once the
// scripting runtime runs.
void InstallAnimationEventFiring();
