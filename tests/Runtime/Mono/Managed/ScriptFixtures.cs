using System;
using System.Collections;
using MirelEngine;

namespace MirelTests
{
    // Script classes whose methods the method-cache tests classify, one signature rule each.

    // Every fixed slot in its accepted form, and messages with accepted parameters.
    public class AcceptedScript : MonoBehaviour
    {
        void Update() {}
        void LateUpdate() {}
        void FixedUpdate() {}
        void Awake() {}
        void Start() {}
        void OnEnable() {}
        void OnDisable() {}
        void OnGUI() {}
        void OnDestroy() {}
        void OnRenderImage(RenderTexture source, RenderTexture destination) {}
        void OnAudioFilterRead(float[] data, int channels) {}
        void OnBecameVisible() {}
        void OnApplicationPause(bool paused) {}
        void OnLevelWasLoaded(int level) {}
        void OnJointBreak(float force) {}
        void OnCollisionEnter(Collision collision) {}
        void OnCollisionExit(object collision) {}
        void OnTriggerEnter(Collider other) {}
        void OnControllerColliderHit(string anything) {}
    }

    // Start and Main as coroutines: only the coroutine slots take them.
    public class CoroutineStartScript : MonoBehaviour
    {
        IEnumerator Start() { yield return null; }
        IEnumerator Main() { yield return null; }
    }

    // Each method breaks one rule.
    public class RejectedScript : MonoBehaviour
    {
        IEnumerator Update() { yield return null; }
        void Awake(int value) {}
        void OnRenderImage(RenderTexture source) {}
        void OnAudioFilterRead(double[] data, int channels) {}
        void OnCollisionStay(Collider collider) {}
        void OnTriggerExit(Collider a, Collider b) {}
        void OnBecameInvisible(int value) {}
        void OnApplicationFocus(string focus) {}
    }

    public class BaseScript : MonoBehaviour
    {
        public void Update() {}
        void LateUpdate() {}
    }

    // Update is declared here and in the base class: the cache takes this one.
    public class DerivedScript : BaseScript
    {
        new void Update() {}
    }

    public abstract class AbstractScript : MonoBehaviour
    {
        void Update() {}
    }

    public class AssetScript : ScriptableObject
    {
        void OnEnable() {}
    }

    public class NotAScript
    {
        void Update() {}
    }
}
