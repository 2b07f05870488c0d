using System;
using MirelEngine;

namespace MirelTests
{
    // A player level's script beside an empty Animation component that it drives itself: at its
    // start it builds two clips from curves, adds them, cross-fades to "slide" (x from -1 to 1,
    // y from 0.5 to -0.5 and a turn of 0 to 60 degrees about z over one second, played once,
    // with an event at 0.45 s calling Mark) and queues "hold" (the cube at rest at 0.6, -0.6,
    // looping) behind it. Logs "[anim-api] queued <clip of the queued state>", every frame
    // "[anim-api] frame <Time.time in ms> playing <isPlaying> slide <IsPlaying("slide")> hold
    // <IsPlaying("hold")>", and "[anim-api] mark <int parameter> clip <event time in ms> frame
    // <Time.time in ms>" for the event.
    public class AnimationScriptDriver : MonoBehaviour
    {
        public const float Depth = 5.0f;
        Animation m_Animation;

        static long Milliseconds(float seconds) { return (long)Math.Round(seconds * 1000.0); }

        static AnimationClip PoseClip(float x0, float y0, float degrees0, float x1, float y1, float degrees1)
        {
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "m_LocalPosition.x", AnimationCurve.Linear(0.0f, x0, 1.0f, x1));
            clip.SetCurve("", typeof(Transform), "m_LocalPosition.y", AnimationCurve.Linear(0.0f, y0, 1.0f, y1));
            clip.SetCurve("", typeof(Transform), "m_LocalPosition.z", AnimationCurve.Linear(0.0f, Depth, 1.0f, Depth));
            float half0 = (float)(degrees0 * Math.PI / 360.0), half1 = (float)(degrees1 * Math.PI / 360.0);
            clip.SetCurve("", typeof(Transform), "m_LocalRotation.x", AnimationCurve.Linear(0.0f, 0.0f, 1.0f, 0.0f));
            clip.SetCurve("", typeof(Transform), "m_LocalRotation.y", AnimationCurve.Linear(0.0f, 0.0f, 1.0f, 0.0f));
            clip.SetCurve("", typeof(Transform), "m_LocalRotation.z", AnimationCurve.Linear(0.0f, (float)Math.Sin(half0), 1.0f, (float)Math.Sin(half1)));
            clip.SetCurve("", typeof(Transform), "m_LocalRotation.w", AnimationCurve.Linear(0.0f, (float)Math.Cos(half0), 1.0f, (float)Math.Cos(half1)));
            return clip;
        }

        void Start()
        {
            m_Animation = gameObject.animation;
            AnimationClip slide = PoseClip(-1.0f, 0.5f, 0.0f, 1.0f, -0.5f, 60.0f);
            slide.wrapMode = WrapMode.Once;
            AnimationEvent mark = new AnimationEvent();
            mark.time = 0.45f;
            mark.functionName = "Mark";
            mark.intParameter = 3;
            slide.AddEvent(mark);
            m_Animation.AddClip(slide, "slide");
            AnimationClip hold = PoseClip(0.6f, -0.6f, 0.0f, 0.6f, -0.6f, 0.0f);
            hold.wrapMode = WrapMode.Loop;
            m_Animation.AddClip(hold, "hold");
            m_Animation.CrossFade("slide");
            AnimationState queued = m_Animation.PlayQueued("hold");
            Debug.Log("[anim-api] queued " + (queued != null ? queued.clip.name : "none"));
        }

        void Update()
        {
            Debug.Log("[anim-api] frame " + Milliseconds(Time.time) + " playing " + m_Animation.isPlaying + " slide " + m_Animation.IsPlaying("slide") +
                      " hold " + m_Animation.IsPlaying("hold"));
        }

        void Mark(AnimationEvent e)
        {
            Debug.Log("[anim-api] mark " + e.intParameter + " clip " + Milliseconds(e.time) + " frame " + Milliseconds(Time.time));
        }
    }
}
