using Game.Foundation;
using Game.Net;

namespace Game.UI
{
    // The map sprites (the shared frame set of the areas' cards and figures), the on-screen
    // direction pad and the arrow pair. Main thread only.
    public abstract partial class UiPainter
    {
        // ---- Sprite frames ------------------------------------------------------------------

        public void LoadSpriteFrames() { pictures.LoadSpriteFrames(); }
        public void ReleaseSpriteFrames() { pictures.ReleaseSpriteFrames(); }

        // Four identical entries, one for each of the sprite's draw entries (virtual: a painter may
        // tell the covered forms apart).
        public virtual void DrawMapSpriteA(DrawSurface surface, PlayingCard sprite) { DrawMapSprite(surface, sprite); }
        public virtual void DrawMapSpriteB(DrawSurface surface, PlayingCard sprite) { DrawMapSprite(surface, sprite); }
        public virtual void DrawMapSpriteC(DrawSurface surface, PlayingCard sprite) { DrawMapSprite(surface, sprite); }
        public virtual void DrawMapSpriteD(DrawSurface surface, PlayingCard sprite) { DrawMapSprite(surface, sprite); }

        // Value -1: the placeholder; otherwise the frame of the value's row in the sprite's
        // table and its direction (value mod 4), top-left at the position less the offsets.
        void DrawMapSprite(DrawSurface surface, PlayingCard sprite)
        {
            int px = sprite.x - spriteOffsetX;
            int py = sprite.y - spriteOffsetY;
            if (sprite.value == -1)
            {
                surface.DrawImage(pictures.spritePlaceholder, px, py, 0);
                return;
            }
            int frame = sprite.frameTable[sprite.value / 4] * 4 + sprite.value % 4;
            surface.DrawImage(pictures.spriteFrames[frame], px, py, 0);
        }

        // ---- Direction pad and arrows -------------------------------------------------------

        public void PadOperation32() { }

        // The timers count down first; a pending tap is tested against the right, left, down and
        // up squares in that order, and every square holding the pointer takes it.
        public void UpdateDirectionPad(int x, int y)
        {
            if (padRightTimer > 0) padRightTimer--;
            if (padLeftTimer > 0) padLeftTimer--;
            if (padDownTimer > 0) padDownTimer--;
            if (padUpTimer > 0) padUpTimer--;
            if (!GameController.PointerPressed)
                return;
            int a = scale.PadSquare, t = scale.PadPressFrames;
            if (GameController.HitTest(x + a / 2, y - a / 2, a, a))
            {
                GameController.PointerPressed = false;
                padRightTimer = t;
            }
            if (GameController.HitTest(x - 3 * a / 2, y - a / 2, a, a))
            {
                GameController.PointerPressed = false;
                padLeftTimer = t;
            }
            if (GameController.HitTest(x - a / 2, y + a / 2, a, a))
            {
                GameController.PointerPressed = false;
                padDownTimer = t;
            }
            if (GameController.HitTest(x - a / 2, y - 3 * a / 2, a, a))
            {
                GameController.PointerPressed = false;
                padUpTimer = t;
            }
        }

        // Each arrow centred; a tapped one shows pressed while its timer / PadStateFrames is 1.
        public void DrawDirectionPad(DrawSurface surface, int x, int y)
        {
            GameController.BeginScreenDraw(surface);
            int d = scale.PadDistance, q = scale.PadStateFrames;
            GameImage[][] arrows = ListMenu.arrowImages;
            surface.DrawImage(arrows[padLeftTimer / q][2], x - d, y, 3);
            surface.DrawImage(arrows[padRightTimer / q][3], x + d, y, 3);
            surface.DrawImage(arrows[padUpTimer / q][0], x, y - d, 3);
            surface.DrawImage(arrows[padDownTimer / q][1], x, y + d, 3);
        }

        public void DrawArrowPair(DrawSurface surface, int ignored, int x, int y, int gap, int leftState, int rightState)
        {
            GameImage[][] arrows = ListMenu.arrowImages;
            surface.DrawImage(arrows[leftState][2], x, y, 3);
            surface.DrawImage(arrows[rightState][3], x + gap + scale.ArrowPairExtra, y, 3);
        }
    }
}
