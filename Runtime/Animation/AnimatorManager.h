#pragma once
// AnimatorManager: the animators to update, one plain object per process (made by the Animator
// class initialisation, destroyed by its clean-up), driven by the player loop. The frame list is
// updated in the frame step with the frame's delta time, the fixed list (animate physics) in
// every fixed step with the fixed delta time; each pass runs over the whole list (nothing when it
// is empty or the delta time is 0). Each animator keeps its index in its list, so that removal
// moves the list's last animator into its place in constant time. Main thread only.
#include <vector>

class Animator;

class AnimatorManager
{
public:
    // Whether the manager exists; the player loop's passes run only then.
    static bool Exists();
    static void Create();
    static void Destroy();

    void FixedUpdateFirstPass();
    void FixedUpdateSecondPass();
    void UpdateFirstPass();
    void UpdateSecondPass();

    // Appends the animator to the fixed list (animatePhysics) or the frame list and stores its
    // index there.
    void Add(Animator& animator, bool animatePhysics);
    // Takes the animator out of each list it is in: the list's last animator takes its place.
    void Remove(Animator& animator);
    const std::vector<Animator*>& GetFrameList() const { return m_FrameList; }
    const std::vector<Animator*>& GetFixedList() const { return m_FixedList; }

private:
    void Pass(std::vector<Animator*>& list, float deltaTime, bool first, bool second);

    std::vector<Animator*> m_FrameList;
    std::vector<Animator*> m_FixedList;
};

// A list of animators for the length of one update step, taken from the lists the process keeps
// for this and given back at the end of the step, emptied: once the kept lists have grown to the
// animator count, the steps allocate nothing. Steps may nest (a script's message sent during one
// may start another: each takes a list of its own). Main thread only.
class AnimatorStepList
{
public:
    AnimatorStepList();
    ~AnimatorStepList();
    AnimatorStepList(const AnimatorStepList&) = delete;
    AnimatorStepList& operator=(const AnimatorStepList&) = delete;
    std::vector<Animator*>& operator*() { return m_List; }
    std::vector<Animator*>* operator->() { return &m_List; }

private:
    std::vector<Animator*> m_List;
};

// The manager, or null before the Animator class was initialised.
AnimatorManager* GetAnimatorManager();
