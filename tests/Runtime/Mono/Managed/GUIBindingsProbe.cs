using MirelEngine;

namespace MirelTests
{
    // The GUI, clip and event bindings called from compiled managed code, as scripts call them.
    // Value types go in and out through float arrays.
    public static class GUIBindingsProbe
    {
        static Matrix4x4 M(float[] m)
        {
            // Column-major, as the fields stand.
            Matrix4x4 matrix = new Matrix4x4();
            matrix.m00 = m[0]; matrix.m10 = m[1]; matrix.m20 = m[2]; matrix.m30 = m[3];
            matrix.m01 = m[4]; matrix.m11 = m[5]; matrix.m21 = m[6]; matrix.m31 = m[7];
            matrix.m02 = m[8]; matrix.m12 = m[9]; matrix.m22 = m[10]; matrix.m32 = m[11];
            matrix.m03 = m[12]; matrix.m13 = m[13]; matrix.m23 = m[14]; matrix.m33 = m[15];
            return matrix;
        }

        // GUI.matrix = m; then point through GUIClip.Clip and the result through GUIClip.Unclip:
        // result = (clipped x, y, unclipped x, y), then GUI.matrix as read back (16 floats).
        public static void ClipRoundTrip(float[] matrix, float[] point, float[] result)
        {
            GUI.matrix = M(matrix);
            Vector2 clipped = GUIClip.Clip(new Vector2(point[0], point[1]));
            Vector2 unclipped = GUIClip.Unclip(clipped);
            result[0] = clipped.x;
            result[1] = clipped.y;
            result[2] = unclipped.x;
            result[3] = unclipped.y;
            Matrix4x4 back = GUI.matrix;
            for (int i = 0; i < 16; i++)
                result[4 + i] = back[i];
        }

        // Pushes the rect with the scroll offset, unclips the rect (x, y, width, height) into
        // result[0..3], pops.
        public static void UnclipRectInside(float[] clip, float[] scroll, float[] rect, float[] result)
        {
            GUIClip.Push(new Rect(clip[0], clip[1], clip[2], clip[3]), new Vector2(scroll[0], scroll[1]), Vector2.zero, false);
            Rect r = GUIClip.Unclip(new Rect(rect[0], rect[1], rect[2], rect[3]));
            GUIClip.Pop();
            result[0] = r.x;
            result[1] = r.y;
            result[2] = r.width;
            result[3] = r.height;
        }

        // which: 0 color, 1 background colour, 2 content colour. Sets it from value and reads
        // all three back (12 floats).
        public static void SetColor(int which, float[] value, float[] result)
        {
            Color c = new Color(value[0], value[1], value[2], value[3]);
            if (which == 0)
                GUI.color = c;
            else if (which == 1)
                GUI.backgroundColor = c;
            else
                GUI.contentColor = c;
            Color[] all = { GUI.color, GUI.backgroundColor, GUI.contentColor };
            for (int i = 0; i < 3; i++)
            {
                result[i * 4] = all[i].r;
                result[i * 4 + 1] = all[i].g;
                result[i * 4 + 2] = all[i].b;
                result[i * 4 + 3] = all[i].a;
            }
        }

        public static string Tooltip()
        {
            return GUI.tooltip;
        }

        public static string MouseTooltip()
        {
            return GUI.mouseTooltip;
        }

        public static void SetTooltip(string text)
        {
            GUI.tooltip = text;
        }

        // Sets the event's position and delta and reads them back: (position x, y, delta x, y).
        public static void MoveEvent(Event e, float[] position, float[] delta, float[] result)
        {
            e.mousePosition = new Vector2(position[0], position[1]);
            e.delta = new Vector2(delta[0], delta[1]);
            result[0] = e.mousePosition.x;
            result[1] = e.mousePosition.y;
            result[2] = e.delta.x;
            result[3] = e.delta.y;
        }

        // Rects in and out of the probes as four floats (x, y, width, height).
        internal static Rect R(float[] r)
        {
            return new Rect(r[0], r[1], r[2], r[3]);
        }

        internal static void Put(Rect r, float[] result)
        {
            result[0] = r.x;
            result[1] = r.y;
            result[2] = r.width;
            result[3] = r.height;
        }

        // GUI.DoWindow with no function or skin and force-rect on; the answered rect goes into
        // result. Returns what was raised, or null.
        public static object DoWindow(int id, float[] rect, GUIContent title, GUIStyle style, float[] result)
        {
            try
            {
                Put(GUI.DoWindow(id, R(rect), null, title, style, null, true), result);
                return null;
            }
            catch (System.Exception e)
            {
                return e;
            }
        }

        public static void GetWindowRect(int id, float[] result)
        {
            Put(GUILayoutUtility.Internal_GetWindowRect(id), result);
        }

        public static void MoveWindow(int id, float[] rect)
        {
            GUILayoutUtility.Internal_MoveWindow(id, R(rect));
        }

        public static Event NewEvent()
        {
            return new Event();
        }

        // The copy, or what its constructor raised.
        public static object CopyEvent(Event other)
        {
            try
            {
                return new Event(other);
            }
            catch (System.Exception e)
            {
                return e;
            }
        }
    }
}
