using Game.Screens;
using Game.Areas;
using Game.UI;
using MirelEngine;

namespace Game.Foundation
{
    // A short text over the map that drifts away: a gained or lost amount (with an optional
    // picture) or a label. The controller keeps them in GameController.FloatingTexts, steps
    // each every frame and paints them in map coordinates.
    public class FloatingText
    {
        // Frames a text lives once it moves; it leaves the list on the frame after.
        public const int Lifetime = 40;

        public string text;
        public GameImage picture;
        public int x;
        public int y;
        public int age;
        public int delay;
        public bool isLabel;
        public sbyte speed;
        public byte alpha;

        public FloatingText(int x, int y, int amount, sbyte speed, GameImage picture, int delay)
        {
            this.x = x;
            this.y = y;
            this.speed = speed;
            this.picture = picture;
            this.delay = delay;
            if (amount > 0)
                text = GameTexts.PlusSign + amount;
            else if (amount < 0)
                text = amount.ToString();
            else
                text = "";
            isLabel = false;
            alpha = 255;
        }

        public FloatingText(int x, int y, string text, sbyte speed, byte alpha, int delay)
        {
            this.x = x;
            this.y = y;
            this.text = text;
            this.speed = speed;
            this.alpha = alpha;
            this.delay = delay;
            age = 0;
            isLabel = true;
        }

        // Waits out the delay, then ages; a small counter-move over the first two frames, then
        // a steady drift by speed.
        public void Update()
        {
            if (delay > 0)
            {
                delay--;
                return;
            }
            age++;
            if (age > Lifetime)
            {
                picture = null;
                GameController.FloatingTexts.Remove(this);
            }
            if (age < 3)
                y -= 2 * speed;
            else
                y += speed;
        }

        // Drawn scaled by the map zoom about the origin; the scale is undone afterwards.
        public void Paint(DrawSurface surface)
        {
            if (delay > 0)
                return;
            Matrix4x4 before = GUI.matrix;
            GUIUtility.ScaleAroundPivot(new Vector2(UiComponent.Zoom, UiComponent.Zoom), Vector2.zero);
            int u = AreaBase.DrawsAtFullScale() ? 1 : UiComponent.Unit;
            if (isLabel)
            {
                UiFont font = alpha != 0 ? GameController.Font2 : GameController.Font6;
                font.DrawString(surface, text, u * x, u * y, TextAlign.Centre);
            }
            else
            {
                GameController.Font5.DrawString(surface, text, u * x, u * y, TextAlign.Centre);
                if (picture != null)
                    surface.DrawImage(picture, u * x, u * y, DrawSurface.HCenter | DrawSurface.Bottom);
            }
            GUI.matrix = before;
        }
    }
}
