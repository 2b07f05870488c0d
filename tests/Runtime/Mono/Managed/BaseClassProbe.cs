using System;
using MirelEngine;
using Object = MirelEngine.Object;

namespace MirelTests
{
    // Script classes with the attributes the engine reads through AttributeHelperEngine.
    public class NoRequirements : MonoBehaviour
    {
    }

    [RequireComponent(typeof(Camera))]
    public class NeedsCamera : MonoBehaviour
    {
    }

    [RequireComponent(typeof(Camera), null, typeof(Rigidbody))]
    public class NeedsCameraAndBody : MonoBehaviour
    {
    }

    [RequireComponent(typeof(Rigidbody))]
    public class DerivedNeedsBody : NeedsCamera
    {
    }

    public class InheritsOnly : NeedsCameraAndBody
    {
    }

    [RequireComponent(typeof(Camera))]
    [RequireComponent(typeof(Rigidbody), typeof(AudioSource))]
    public class NeedsTwoAttributes : MonoBehaviour
    {
    }

    [ExecuteInEditMode]
    public class EditorTool : MonoBehaviour
    {
    }

    public class DerivedEditorTool : EditorTool
    {
    }

    // A scriptable object made with new.
    public class MadeWithNew : ScriptableObject
    {
    }

    // Scripts' use of the small engine classes, answered as texts.
    public static class BaseClassProbe
    {
        static string Name(Object x)
        {
            return x ? x.GetType().Name : "null";
        }

        public static ScriptableObject NewScriptableObject()
        {
            return new MadeWithNew();
        }

        public static AsyncOperation NewAsyncOperation()
        {
            return new AsyncOperation();
        }

        public static AsyncOperation UnloadUnused()
        {
            return Resources.UnloadUnusedAssets();
        }

        public static string DeviceInfo()
        {
            return SystemInfo.deviceUniqueIdentifier + "|" + SystemInfo.operatingSystem;
        }

        public static string Shortcuts(GameObject o)
        {
            return "renderer:" + Name(o.renderer) + " audio:" + Name(o.audio) + " animation:" + Name(o.animation) + " light:" + Name(o.light)
                   + " particleSystem:" + Name(o.particleSystem) + " particleEmitter:" + Name(o.particleEmitter) + " hingeJoint:" + Name(o.hingeJoint)
                   + " guiTexture:" + Name(o.guiTexture) + " guiElement:" + Name(o.guiElement) + " guiText:" + Name(o.guiText)
                   + " networkView:" + Name(o.networkView) + " constantForce:" + Name(o.constantForce) + " collider:" + Name(o.collider);
        }

        // A game object with a script that requires a camera.
        public static GameObject AddRequiring()
        {
            GameObject o = new GameObject("BcRequiring");
            o.AddComponent(typeof(NeedsCamera));
            return o;
        }

        public static string Animations(GameObject o, AnimationClip clip)
        {
            GameObject.StopAnimation();
            GameObject.PlayAnimation();
            string withClip = "none";
            try { o.SampleAnimation(clip, 0.5f); } catch (Exception e) { withClip = e.GetType().Name; }
            string withoutClip = "none";
            try { o.SampleAnimation(null, 0.5f); } catch (Exception e) { withoutClip = e.GetType().Name; }
            return "clip:" + withClip + " nullClip:" + withoutClip;
        }
    }
}
