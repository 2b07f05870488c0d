namespace MirelEngine
{
    // The basic controls: labels, texture drawing, boxes, buttons, repeat buttons and toggles.
    // Labels, buttons and toggles run in the engine; boxes, repeat buttons and texture drawing
    // run here. The short forms put their string or texture into GUIContent's scratch contents
    // and take their style from the current skin.
    public partial class GUI
    {
        // The hints of the control IDs of these families: the string hash of a fixed name each.
        static readonly int s_BoxHash = "Box".GetHashCode();
        static readonly int s_RepeatButtonHash = "repeatButton".GetHashCode();
        static readonly int s_ToggleHash = "Toggle".GetHashCode();

        static Rect s_ToolTipRect;

        // Where a tooltip is shown; kept here only, no control reads it.
        internal static Rect tooltipRect
        {
            get { return s_ToolTipRect; }
            set { s_ToolTipRect = value; }
        }

        // ---- Label --------------------------------------------------------------------------

        public static void Label(Rect position, string text)
        {
            Label(position, GUIContent.Temp(text), s_Skin.label);
        }

        public static void Label(Rect position, Texture image)
        {
            Label(position, GUIContent.Temp(image), s_Skin.label);
        }

        public static void Label(Rect position, GUIContent content)
        {
            Label(position, content, s_Skin.label);
        }

        public static void Label(Rect position, string text, GUIStyle style)
        {
            Label(position, GUIContent.Temp(text), style);
        }

        public static void Label(Rect position, Texture image, GUIStyle style)
        {
            Label(position, GUIContent.Temp(image), style);
        }

        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            DoLabel(position, content, style.m_Ptr);
        }

        // ---- Texture drawing ----------------------------------------------------------------

        public static void DrawTexture(Rect position, Texture image)
        {
            DrawTexture(position, image, ImageScaleMode.StretchToFill, true, 0);
        }

        public static void DrawTexture(Rect position, Texture image, ImageScaleMode scaleMode)
        {
            DrawTexture(position, image, scaleMode, true, 0);
        }

        public static void DrawTexture(Rect position, Texture image, ImageScaleMode scaleMode, bool alphaBlend)
        {
            DrawTexture(position, image, scaleMode, alphaBlend, 0);
        }

        // On repaint only. imageAspect 0: the image's own width / height.
        public static void DrawTexture(Rect position, Texture image, ImageScaleMode scaleMode, bool alphaBlend, float imageAspect)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            if (imageAspect == 0)
                imageAspect = (float)image.width / (float)image.height;
            Rect screenRect, sourceRect;
            if (!ScaledTextureRects(position, scaleMode, imageAspect, out screenRect, out sourceRect))
                return;
            Internal_DrawTextureArguments arguments = TextureArguments(image, alphaBlend);
            arguments.screenRect = screenRect;
            arguments.sourceRect = sourceRect;
            Graphics.DrawTexture(ref arguments);
        }

        // The part of the image (texture coordinates 0..1) drawn into position; on repaint only.
        public static void DrawTextureWithTexCoords(Rect position, Texture image, Rect texCoords)
        {
            DrawTextureWithTexCoords(position, image, texCoords, true);
        }

        public static void DrawTextureWithTexCoords(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            Internal_DrawTextureArguments arguments = TextureArguments(image, alphaBlend);
            arguments.screenRect = position;
            arguments.sourceRect = texCoords;
            Graphics.DrawTexture(ref arguments);
        }

        // The record of a GUI texture draw without its rects: the image, no borders, the GUI
        // colour, and the blending or copying material.
        static Internal_DrawTextureArguments TextureArguments(Texture image, bool alphaBlend)
        {
            Material material = alphaBlend ? blendMaterial : blitMaterial;
            Internal_DrawTextureArguments arguments = new Internal_DrawTextureArguments();
            arguments.texture = image;
            arguments.leftBorder = 0;
            arguments.rightBorder = 0;
            arguments.topBorder = 0;
            arguments.bottomBorder = 0;
            arguments.color = color;
            arguments.mat = material;
            return arguments;
        }

        // Where an image of the aspect (width / height) goes into position in the scale mode,
        // and which part of it: false for an unknown mode, which draws nothing.
        internal static bool ScaledTextureRects(Rect position, ImageScaleMode scaleMode, float imageAspect, out Rect screenRect, out Rect sourceRect)
        {
            float destinationAspect = position.width / position.height;
            screenRect = position;
            sourceRect = new Rect(0, 0, 1, 1);
            switch (scaleMode)
            {
                case ImageScaleMode.StretchToFill:
                    return true;
                case ImageScaleMode.ScaleAndCrop:
                    if (imageAspect < destinationAspect)
                    {
                        float s = imageAspect / destinationAspect;
                        sourceRect = new Rect(0, (1 - s) * 0.5f, 1, s);
                    }
                    else
                    {
                        float s = destinationAspect / imageAspect;
                        sourceRect = new Rect(0.5f - s * 0.5f, 0, s, 1);
                    }
                    return true;
                case ImageScaleMode.ScaleToFit:
                    if (imageAspect < destinationAspect)
                    {
                        float s = imageAspect / destinationAspect;
                        screenRect = new Rect(position.x + position.width * (1 - s) * 0.5f, position.y, s * position.width, position.height);
                    }
                    else
                    {
                        float s = destinationAspect / imageAspect;
                        screenRect = new Rect(position.x, position.y + position.height * (1 - s) * 0.5f, position.width, s * position.height);
                    }
                    return true;
                default:
                    return false;
            }
        }

        // ---- Box ----------------------------------------------------------------------------

        public static void Box(Rect position, string text)
        {
            Box(position, GUIContent.Temp(text), s_Skin.box);
        }

        public static void Box(Rect position, Texture image)
        {
            Box(position, GUIContent.Temp(image), s_Skin.box);
        }

        public static void Box(Rect position, GUIContent content)
        {
            Box(position, content, s_Skin.box);
        }

        public static void Box(Rect position, string text, GUIStyle style)
        {
            Box(position, GUIContent.Temp(text), style);
        }

        public static void Box(Rect position, Texture image, GUIStyle style)
        {
            Box(position, GUIContent.Temp(image), style);
        }

        // A passive control: it takes its control ID on every event, so that the IDs after it
        // stay the same from event to event, and only draws.
        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireInsideOnGUI();
            int id = GUIUtility.GetControlID(s_BoxHash, FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        // ---- Button -------------------------------------------------------------------------

        public static bool Button(Rect position, string text)
        {
            return Button(position, GUIContent.Temp(text), s_Skin.button);
        }

        public static bool Button(Rect position, Texture image)
        {
            return Button(position, GUIContent.Temp(image), s_Skin.button);
        }

        public static bool Button(Rect position, GUIContent content)
        {
            return Button(position, content, s_Skin.button);
        }

        public static bool Button(Rect position, string text, GUIStyle style)
        {
            return Button(position, GUIContent.Temp(text), style);
        }

        public static bool Button(Rect position, Texture image, GUIStyle style)
        {
            return Button(position, GUIContent.Temp(image), style);
        }

        // True on the mouse-up over the button that was pressed on it.
        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            return DoButton(position, content, style.m_Ptr);
        }

        // ---- Repeat button ------------------------------------------------------------------

        public static bool RepeatButton(Rect position, string text)
        {
            return RepeatButtonControl(position, GUIContent.Temp(text), s_Skin.button, FocusType.Plain);
        }

        public static bool RepeatButton(Rect position, Texture image)
        {
            return RepeatButtonControl(position, GUIContent.Temp(image), s_Skin.button, FocusType.Plain);
        }

        public static bool RepeatButton(Rect position, GUIContent content)
        {
            return RepeatButtonControl(position, content, s_Skin.button, FocusType.Plain);
        }

        public static bool RepeatButton(Rect position, string text, GUIStyle style)
        {
            return RepeatButtonControl(position, GUIContent.Temp(text), style, FocusType.Plain);
        }

        public static bool RepeatButton(Rect position, Texture image, GUIStyle style)
        {
            return RepeatButtonControl(position, GUIContent.Temp(image), style, FocusType.Plain);
        }

        public static bool RepeatButton(Rect position, GUIContent content, GUIStyle style)
        {
            return RepeatButtonControl(position, content, style, FocusType.Plain);
        }

        // True on every repaint while the button is held with the pointer over it, and once
        // more when it is released over it.
        internal static bool RepeatButtonControl(Rect position, GUIContent content, GUIStyle style, FocusType focusType)
        {
            GUIUtility.RequireInsideOnGUI();
            int id = GUIUtility.GetControlID(s_RepeatButtonHash, focusType, position);
            Event current = Event.current;
            switch (current.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(current.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        current.Use();
                    }
                    return false;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return false;
                    GUIUtility.hotControl = 0;
                    current.Use();
                    return position.Contains(current.mousePosition);
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return id == GUIUtility.hotControl && position.Contains(current.mousePosition);
                default:
                    return false;
            }
        }

        // ---- Toggle -------------------------------------------------------------------------

        public static bool Toggle(Rect position, bool value, string text)
        {
            return Toggle(position, value, GUIContent.Temp(text), s_Skin.toggle);
        }

        public static bool Toggle(Rect position, bool value, Texture image)
        {
            return Toggle(position, value, GUIContent.Temp(image), s_Skin.toggle);
        }

        public static bool Toggle(Rect position, bool value, GUIContent content)
        {
            return Toggle(position, value, content, s_Skin.toggle);
        }

        public static bool Toggle(Rect position, bool value, string text, GUIStyle style)
        {
            return Toggle(position, value, GUIContent.Temp(text), style);
        }

        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style)
        {
            return Toggle(position, value, GUIContent.Temp(image), style);
        }

        // The toggle's new value.
        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_ToggleHash, FocusType.Plain, position);
            return DoToggle(position, id, value, content, style.m_Ptr);
        }
    }
}
