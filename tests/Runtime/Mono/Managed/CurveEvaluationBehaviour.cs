using System;
using MirelEngine;

namespace MirelTests
{
    // A player level's script that builds keyframe curves (Linear, EaseInOut, keys added and
    // assigned, each wrap mode) and logs what they evaluate to, one line each:
    // "[curve] <name> <value times 1000, rounded>", then "[curve] done".
    public class CurveEvaluationBehaviour : MonoBehaviour
    {
        static void Log(string name, float value)
        {
            Debug.Log("[curve] " + name + " " + (int)Math.Round(value * 1000.0));
        }

        void Start()
        {
            AnimationCurve linear = AnimationCurve.Linear(0, 0, 2, 4);
            Log("linear 1", linear.Evaluate(1));
            Log("linear 3 clamp", linear.Evaluate(3));
            linear.preWrapMode = 2;
            Log("linear -0.5 repeat", linear.Evaluate(-0.5f));

            AnimationCurve ease = AnimationCurve.EaseInOut(0, 0, 1, 1);
            Log("ease 0.25", ease.Evaluate(0.25f));

            // Keys (0, 0) and (1, 1), flat, assigned out of order.
            AnimationCurve unit = new AnimationCurve();
            unit.keys = new Keyframe[] { new Keyframe(1, 1), new Keyframe(0, 0) };
            Log("unit 0.5", unit.Evaluate(0.5f));
            Log("unit 1 clamp", unit.Evaluate(1));
            unit.postWrapMode = 2;
            Log("unit 1 repeat", unit.Evaluate(1));
            Log("unit 1.25 repeat", unit.Evaluate(1.25f));
            unit.postWrapMode = 4;
            Log("unit 1.25 pingpong", unit.Evaluate(1.25f));
            unit.preWrapMode = 4;
            Log("unit -0.25 pingpong", unit.Evaluate(-0.25f));
            Debug.Log("[curve] wrap codes " + unit.preWrapMode + " " + unit.postWrapMode);
            unit.postWrapMode = 1;
            Debug.Log("[curve] wrap code 1 reads " + unit.postWrapMode);

            // Keys added one by one with smooth tangents, one of them a second time.
            AnimationCurve added = new AnimationCurve();
            Debug.Log("[curve] add " + added.AddKey(0, 0) + " " + added.AddKey(2, 2) + " " + added.AddKey(1, 0) + " " + added.AddKey(1, 5));
            Log("added 0.5", added.Evaluate(0.5f));
            Debug.Log("[curve] added length " + added.length);

            try
            {
                added.RemoveKey(-1);
            }
            catch (IndexOutOfRangeException)
            {
                Debug.Log("[curve] index -1 refused");
            }
            Debug.Log("[curve] done");
        }
    }
}
