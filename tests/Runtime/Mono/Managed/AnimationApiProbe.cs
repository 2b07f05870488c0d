using System;
using System.Reflection;
using MirelEngine;

namespace MirelTests
{
    // The animation script API as scripts call it; each call answers what happened, or
    // "<exception type>: <message>" for what it raised.
    public static class AnimationApiProbe
    {
        static string Raised(Exception e) { return e.GetType().FullName + ": " + e.Message; }

        public static string StateAt(Animation animation, int index)
        {
            try
            {
                AnimationState state = animation.GetStateAtIndex(index);
                return state == null ? "null" : state.clip.name;
            }
            catch (Exception e) { return Raised(e); }
        }

        public static bool SameStateTwice(Animation animation, int index)
        {
            return ReferenceEquals(animation.GetStateAtIndex(index), animation.GetStateAtIndex(index));
        }

        // The clip names the enumeration passes; with removeSecond the clip "second" is removed
        // after the first step.
        public static string Enumerate(Animation animation, bool removeSecond)
        {
            string seen = "";
            bool first = true;
            foreach (AnimationState state in animation)
            {
                seen += (seen.Length == 0 ? "" : ",") + state.clip.name;
                if (first && removeSecond)
                    animation.RemoveClip("second");
                first = false;
            }
            return seen;
        }

        public static string Culling(Animation animation)
        {
            animation.animateOnlyIfVisible = true;
            string text = ((int)animation.cullingType).ToString() + (animation.animateOnlyIfVisible ? "+" : "-");
            animation.animateOnlyIfVisible = false;
            text += "," + ((int)animation.cullingType).ToString() + (animation.animateOnlyIfVisible ? "+" : "-");
            Bounds none = animation.localBounds;
            text += "," + (none.center.Equals(Vector3.zero) && none.extents.Equals(Vector3.zero) ? "zero" : "bounds");
            animation.localBounds = new Bounds();
            text += "," + ((int)animation.cullingType).ToString();
            return text;
        }

        public static bool Play(Animation animation, string name) { return animation.Play(name); }
        public static void CrossFade(Animation animation, string name) { animation.CrossFade(name); }
        public static void Blend(Animation animation, string name) { animation.Blend(name); }

        // The clip added under its own name is the one the state plays (the whole frame range
        // adds the clip itself, any other range a copy).
        public static bool AddWholeClip(Animation animation, AnimationClip clip)
        {
            animation.AddClip(clip, clip.name);
            return ReferenceEquals(animation.GetClip(clip.name), clip);
        }

        public static string GetClip(Animation animation, string name)
        {
            try
            {
                AnimationClip clip = animation.GetClip(name);
                return clip == null ? "null" : clip.name;
            }
            catch (Exception e) { return Raised(e); }
        }

        public static AnimationState PlayQueued(Animation animation, string name) { return animation.PlayQueued(name); }
        public static AnimationState CrossFadeQueued(Animation animation, string name) { return animation.CrossFadeQueued(name); }

        // The clip of a state kept from before, or what reading it raises.
        public static string ClipOfState(AnimationState state)
        {
            try { return state.clip == null ? "null" : state.clip.name; }
            catch (Exception e) { return Raised(e); }
        }

        public static string IsPlaying(Animation animation)
        {
            try { return animation.isPlaying ? "playing" : "stopped"; }
            catch (Exception e) { return Raised(e); }
        }

        public static AnimationClip NewClip() { return new AnimationClip(); }

        public static string Range(AnimationClip clip)
        {
            return clip.startTime + " " + clip.stopTime + " " + clip.length;
        }

        public static void SetPositionCurve(AnimationClip clip, float last)
        {
            clip.SetCurve("", typeof(Transform), "m_LocalPosition.x", AnimationCurve.Linear(0.0f, 0.0f, 2.0f, last));
        }

        public static string SetCurveWithType(AnimationClip clip, string typeName)
        {
            try
            {
                Type type = typeName == null ? null : Type.GetType(typeName);
                clip.SetCurve("", type, "speed", AnimationCurve.Linear(0.0f, 0.0f, 1.0f, 1.0f));
                return "set";
            }
            catch (Exception e) { return Raised(e); }
        }

        public static string AddEvent(AnimationClip clip, float time, string functionName)
        {
            try
            {
                AnimationEvent evt = null;
                if (functionName != null)
                {
                    evt = new AnimationEvent();
                    evt.time = time;
                    evt.functionName = functionName;
                    evt.intParameter = 7;
                }
                clip.AddEvent(evt);
                return "added";
            }
            catch (Exception e) { return Raised(e); }
        }

        // IsName, IsTag and IsUserName over records that hold the hash of hashedName.
        public static string CompareHashes(string hashedName, string asked)
        {
            int hash = Animator.StringToHash(hashedName);
            object state = new AnimatorStateInfo();
            typeof(AnimatorStateInfo).GetField("m_Name", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(state, hash);
            typeof(AnimatorStateInfo).GetField("m_Tag", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(state, hash);
            object transition = new AnimatorTransitionInfo();
            typeof(AnimatorTransitionInfo).GetField("m_Name", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(transition, hash);
            typeof(AnimatorTransitionInfo).GetField("m_UserName", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(transition, hash);
            AnimatorStateInfo s = (AnimatorStateInfo)state;
            AnimatorTransitionInfo t = (AnimatorTransitionInfo)transition;
            return (s.IsName(asked) ? "N" : "n") + (s.IsTag(asked) ? "T" : "t") + (t.IsName(asked) ? "N" : "n") + (t.IsUserName(asked) ? "U" : "u");
        }
    }
}
