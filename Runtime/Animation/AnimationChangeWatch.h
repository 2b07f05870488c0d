#pragma once
// AnimationChangeWatch: an Animation component's flag that its states and the component itself
// raise whenever something changes that decides how the component is updated (a state's flags,
// wrap mode, weight, clip, layer or dirty bits; the states, the queue, the synchronised layers).
// While the component takes part in the animation manager's flat walk, raising it also raises
// the manager's flag for that walk (`alsoRaise`), so that the manager need not look at each
// component to know its walk is out of date. Main thread only.

struct AnimationChangeWatch
{
    bool changed = true;          // the component chooses its update path again
    bool* alsoRaise = nullptr;    // the manager's flag while the component is in its flat walk

    void Raise()
    {
        changed = true;
        if (alsoRaise != nullptr)
            *alsoRaise = true;
    }
};
