using System;
using System.Collections;
using MirelEngine;
using Object = MirelEngine.Object;

namespace MirelTests
{
    // Scene-graph bindings called from compiled managed code, as scripts call them. Each probe
    // builds its hierarchy, then answers with a text of space-separated "<what>:<value>" tokens
    // (floats are compared here: the test runtime cannot format them) or raises.
    public static class SceneProbe
    {
        static string Name(Object o)
        {
            return o ? o.name : "null";
        }

        static bool Near(Vector3 a, Vector3 b)
        {
            return Vector3.Magnitude(a - b) < 0.0001f;
        }

        static string Raised(Action action)
        {
            try
            {
                action();
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().Name + "(" + e.Message + ")";
            }
        }

        static GameObject Child(string name, GameObject parent)
        {
            GameObject child = new GameObject(name);
            child.transform.parent = parent.transform;
            return child;
        }

        public static string NewGameObject()
        {
            GameObject unnamed = new GameObject();
            GameObject named = new GameObject("SbNamed", new Type[0]);
            return "unnamed:" + unnamed.name + " transform:" + Name(unnamed.transform)
                + " wrapper:" + ((object)unnamed.transform.gameObject == (object)unnamed)
                + " named:" + named.name + " components:" + named.GetComponents(typeof(Component)).Length
                + " active:" + named.activeSelf + "/" + named.activeInHierarchy;
        }

        public static string FindByPath()
        {
            GameObject root = new GameObject("SbRoot");
            GameObject child = Child("SbChild", root);
            Child("SbLeaf", child);
            string answer = "root:" + Name(GameObject.Find("/SbRoot"))
                + " rootOnlyChild:" + Name(GameObject.Find("/SbChild"))
                + " path:" + Name(GameObject.Find("SbRoot/SbChild"))
                + " deep:" + Name(GameObject.Find("/SbRoot/SbChild/SbLeaf"))
                + " transformFind:" + Name(root.transform.Find("SbChild/SbLeaf"))
                + " parentStep:" + Name(child.transform.Find("SbLeaf/.."))
                + " empty:" + Name(GameObject.Find(""));
            child.SetActive(false);
            return answer + " inactive:" + Name(GameObject.Find("SbRoot/SbChild"));
        }

        public static string Tags(string tag, string unusedTag)
        {
            GameObject first = new GameObject("SbTagged1");
            GameObject second = new GameObject("SbTagged2");
            first.tag = tag;
            second.tag = tag;
            GameObject untagged = new GameObject("SbUntagged");
            string answer = "first:" + Name(GameObject.FindGameObjectWithTag(tag))
                + " all:" + GameObject.FindGameObjectsWithTag(tag).Length
                + " compare:" + first.CompareTag(tag) + "/" + untagged.CompareTag(tag)
                + " get:" + first.tag + "/" + untagged.tag
                + " unused:" + Name(GameObject.FindWithTag(unusedTag))
                + " findUndefined:" + Raised(delegate { GameObject.FindGameObjectWithTag("SbNoSuchTag"); })
                + " setUndefined:" + Raised(delegate { first.tag = "SbNoSuchTag"; })
                + " compareUndefined:" + Raised(delegate { first.CompareTag("SbNoSuchTag"); });
            first.SetActive(false);
            return answer + " afterDeactivate:" + Name(GameObject.FindGameObjectWithTag(tag));
        }

        public static string ComponentsWithInactive()
        {
            GameObject parent = new GameObject("SbParent");
            GameObject child = Child("SbKid", parent);
            Child("SbGrandKid", child);
            string active = "active:" + parent.GetComponentsInChildren(typeof(Transform)).Length;
            parent.SetActive(false);
            Transform[] typed = parent.GetComponentsInChildren<Transform>(true);
            return active
                + " inactiveExcluded:" + parent.GetComponentsInChildren(typeof(Transform), false).Length
                + " inactiveIncluded:" + parent.GetComponentsInChildren(typeof(Transform), true).Length
                + " typed:" + typed.GetType().GetElementType().Name + "/" + Name(typed[2])
                + " own:" + parent.GetComponents(typeof(Transform)).Length
                + " inChildren:" + Name(parent.GetComponentInChildren(typeof(Transform)))
                + " byName:" + Name(child.GetComponent("Transform"))
                + " generic:" + Name(child.GetComponent<Transform>());
        }

        public static string ActiveParentChildComponent()
        {
            GameObject parent = new GameObject("SbHolder");
            GameObject child = Child("SbCarrier", parent);
            Transform found = parent.GetComponentInChildren<Transform>();
            child.SetActive(false);
            return "first:" + Name(found)
                + " childOff:" + Name(child.GetComponentInChildren(typeof(Transform)));
        }

        public static string AddComponentRefusals()
        {
            GameObject target = new GameObject("SbAddTarget");
            return "second:" + Name(target.AddComponent(typeof(Transform)))
                + " unknown:" + Name(target.AddComponent("SbNoSuchClass"))
                + " notComponent:" + Name(target.AddComponent("GameObject"))
                + " count:" + target.GetComponents(typeof(Component)).Length;
        }

        public static string Layers()
        {
            GameObject target = new GameObject("SbLayered");
            target.layer = 5;
            target.layer = 32;
            int afterHigh = target.layer;
            target.layer = -1;
            target.isStatic = true;
            return "afterHigh:" + afterHigh + " afterNegative:" + target.layer + " static:" + target.isStatic;
        }

        public static string ParentKeepsWorldPose()
        {
            GameObject parent = new GameObject("SbPoseParent");
            parent.transform.position = new Vector3(1.0f, 2.0f, 3.0f);
            parent.transform.rotation = Quaternion.AngleAxis(90.0f, Vector3.axisY);
            parent.transform.localScale = new Vector3(2.0f, 2.0f, 2.0f);
            GameObject child = new GameObject("SbPoseChild");
            child.transform.position = new Vector3(5.0f, 0.0f, 0.0f);
            Vector3 forward = child.transform.forward;
            child.transform.parent = parent.transform;
            string answer = "positionKept:" + Near(child.transform.position, new Vector3(5.0f, 0.0f, 0.0f))
                + " forwardKept:" + Near(child.transform.forward, forward)
                + " lossyKept:" + Near(child.transform.lossyScale, Vector3.one)
                + " localChanged:" + !Near(child.transform.localPosition, new Vector3(5.0f, 0.0f, 0.0f))
                + " parent:" + Name(child.transform.parent)
                + " root:" + Name(child.transform.root)
                + " childOf:" + child.transform.IsChildOf(parent.transform) + "/" + parent.transform.IsChildOf(child.transform);
            parent.transform.parent = child.transform;   // a cycle: ignored
            answer += " cycleIgnored:" + Name(parent.transform.parent);
            child.transform.parent = null;
            return answer + " unparentedKept:" + Near(child.transform.position, new Vector3(5.0f, 0.0f, 0.0f))
                + " rootNow:" + Name(child.transform.parent)
                + " childOfNull:" + Raised(delegate { child.transform.IsChildOf(null); });
        }

        public static string LookAt()
        {
            Transform t = new GameObject("SbLooker").transform;
            t.LookAt(new Vector3(0.0f, 0.0f, 5.0f));
            string answer = "ahead:" + Near(t.forward, Vector3.axisZ);
            t.LookAt(new Vector3(5.0f, 0.0f, 0.0f));
            answer += " right:" + Near(t.forward, Vector3.axisX);
            t.LookAt(new Vector3(0.0f, 5.0f, 0.0f));
            answer += " alongUp:" + Near(t.forward, Vector3.axisY);
            Vector3 before = t.forward;
            t.LookAt(t.position);
            answer += " ownPosition:" + Near(t.forward, before);
            Transform target = new GameObject("SbLookTarget").transform;
            target.position = new Vector3(0.0f, 0.0f, -3.0f);
            t.LookAt(target);
            return answer + " atTransform:" + Near(t.forward, new Vector3(0.0f, 0.0f, -1.0f));
        }

        public static string Children()
        {
            GameObject root = new GameObject("SbFamily");
            Child("SbFirst", root);
            Child("SbSecond", root);
            Child("SbThird", root);
            string order = "";
            IEnumerator walk = root.transform.GetEnumerator();
            while (walk.MoveNext())
                order += Name((Transform)walk.Current) + ",";
            walk.Reset();
            walk.MoveNext();
            return "order:" + order + " reset:" + Name((Transform)walk.Current)
                + " count:" + root.transform.childCount + "/" + root.transform.GetChildCount()
                + " last:" + Name(root.transform.GetChild(2))
                + " past:" + Raised(delegate { root.transform.GetChild(3); })
                + " negative:" + Raised(delegate { root.transform.GetChild(-1); });
        }

        public static string Movement()
        {
            Transform t = new GameObject("SbMover").transform;
            t.rotation = Quaternion.AngleAxis(90.0f, Vector3.axisY);
            t.Translate(new Vector3(0.0f, 0.0f, 1.0f));
            string answer = "local:" + Near(t.position, new Vector3(1.0f, 0.0f, 0.0f));
            t.Translate(new Vector3(0.0f, 0.0f, 1.0f), Space.World);
            answer += " world:" + Near(t.position, new Vector3(1.0f, 0.0f, 1.0f));
            t.position = new Vector3(1.0f, 0.0f, 0.0f);
            t.rotation = Quaternion.identity;
            t.RotateAround(Vector3.zero, Vector3.axisY, 90.0f);
            answer += " around:" + Near(t.position, new Vector3(0.0f, 0.0f, -1.0f))
                + " turned:" + Near(t.forward, new Vector3(1.0f, 0.0f, 0.0f));
            t.localRotation = new Quaternion(0.0f, 0.0f, 0.0f, 0.000001f);
            return answer + " tinyRotation:" + t.localRotation.Equals(Quaternion.identity);
        }

        public static string DetachChildren(GameObject root)
        {
            Transform first = root.transform.GetChild(0);
            Vector3 before = first.position;
            root.transform.DetachChildren();
            string left = "";
            foreach (Transform each in root.transform)
                left += Name(each) + ",";
            return "left:" + left + " firstParent:" + Name(first.parent) + " firstKept:" + Near(first.position, before);
        }

        public static GameObject Make(string name)
        {
            return new GameObject(name);
        }

        public static string Destroyed(GameObject gone, int oldID)
        {
            bool exists = gone;
            return "eqNull:" + (gone == null) + " neNull:" + (gone != null) + " equalsNull:" + gone.Equals(null)
                + " exists:" + exists + " id:" + (gone.GetInstanceID() == oldID) + " hash:" + (gone.GetHashCode() == oldID)
                + " equalsString:" + gone.Equals("text")
                + " call:" + Raised(delegate { gone.SetActive(true); });
        }

        public static string Alive(GameObject live)
        {
            bool exists = live;
            return "eqNull:" + (live == null) + " equalsSelf:" + live.Equals(live) + " exists:" + exists
                + " equalsString:" + live.Equals("text");
        }

        public static string Detached(Transform loose)
        {
            return "transform:" + Raised(delegate { Name(loose.transform); })
                + " getComponent:" + Raised(delegate { loose.GetComponent(typeof(Transform)); })
                + " gameObject:" + Name(loose.gameObject);
        }

        // Loops for the benchmarks: the transform's position read and written count times.
        public static float GetPositions(Transform t, int count)
        {
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
                sum += t.position.x;
            return sum;
        }

        public static void SetPositions(Transform t, int count)
        {
            Vector3 p = new Vector3(1.0f, 2.0f, 3.0f);
            for (int i = 0; i < count; ++i)
                t.position = p;
        }

        // Each read after a pose write on another transform: no kept world position answers it.
        public static float GetPositionsAfterWrites(Transform t, Transform other, int count)
        {
            Vector3 p = new Vector3(1.0f, 2.0f, 3.0f);
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
            {
                other.localPosition = p;
                sum += t.position.x;
            }
            return sum;
        }

        public static int FindPaths(string path, int count)
        {
            int found = 0;
            for (int i = 0; i < count; ++i)
                if ((object)GameObject.Find(path) != null)
                    ++found;
            return found;
        }
    }
}
