using System.Collections.Generic;
using MirelEngine;

namespace MirelTests
{
    // Records every lifecycle callback of every instance, in call order, into one process-wide
    // log ("<tag>:<callback>"; the tag is set by the test, "" by default).
    public class LifecycleProbe : MonoBehaviour
    {
        static List<string> s_Log = new List<string>();
        public string tag = "";

        protected void Note(string callback)
        {
            s_Log.Add(tag.Length > 0 ? tag + ":" + callback : callback);
        }

        public static string GetLog()
        {
            return string.Join(",", s_Log.ToArray());
        }

        public static void ClearLog()
        {
            s_Log.Clear();
        }

        void Awake() { Note("Awake"); }
        void OnEnable() { Note("OnEnable"); }
        void Start() { Note("Start"); }
        void Update() { Note("Update"); }
        void LateUpdate() { Note("LateUpdate"); }
        void OnRenderObject() { Note("OnRenderObject"); }
        void FixedUpdate() { Note("FixedUpdate"); }
        void OnDisable() { Note("OnDisable"); }
        void OnDestroy() { Note("OnDestroy"); }
    }

    // The lifecycle callbacks and the image-filter method, which notes whether each texture came.
    public class RenderImageProbe : LifecycleProbe
    {
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Note("OnRenderImage(" + (source != null ? "source" : "null") + "," + (destination != null ? "destination" : "null") + ")");
        }
    }

    // An image filter that runs after the opaque geometry and writes a low-dynamic-range result.
    public class OpaqueRenderImageProbe : LifecycleProbe
    {
        [ImageEffectOpaque]
        [ImageEffectTransformsToLDR]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Note("OpaqueOnRenderImage");
        }
    }

    // The same callbacks, tagged "off" from its constructor (a level's script fields are not
    // read yet, so the tag cannot come from the file).
    public class TaggedLifecycleProbe : LifecycleProbe
    {
        public TaggedLifecycleProbe()
        {
            tag = "off";
        }
    }

    // Only Update: nothing else joins, nothing is logged; for the call-cost benchmark.
    public class EmptyUpdate : MonoBehaviour
    {
        void Update() {}

        // The same method called from managed code, count times, over the given instances.
        public static void CallUpdates(EmptyUpdate[] targets, int rounds)
        {
            for (int r = 0; r < rounds; r++)
                for (int i = 0; i < targets.Length; i++)
                    targets[i].Update();
        }
    }

    // Not a script class.
    public class PlainClass
    {
    }

    // A scriptable object that records its callbacks into the lifecycle log.
    public class ProbeAsset : ScriptableObject
    {
        void Awake() { Note("asset:Awake"); }
        void OnEnable() { Note("asset:OnEnable"); }
        void OnDisable() { Note("asset:OnDisable"); }
        void OnDestroy() { Note("asset:OnDestroy"); }

        static void Note(string text)
        {
            s_Notes.Add(text);
        }

        static List<string> s_Notes = new List<string>();

        public static string GetLog()
        {
            return string.Join(",", s_Notes.ToArray());
        }
    }
}
