using Game.Areas;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Foundation
{
    // Drawing a character: shadow, worn layers (each item's template draws itself with the
    // figure frame and facing), the name label with icon and badge, the attached effect, the
    // interaction picture and the speech bubble; and its companion.
    public partial class GameCharacter
    {
        // The body layer, which shows the action's record instead while the action is not the
        // neutral pose; the facing whose pictures are mirrored.
        public const int BodyLayer = 40;
        public const int NeutralAction = 4;
        public const int FacingLeft = 2;
        // Off screen by more than this (map pixels) the figure is not drawn.
        public const int PaintMargin = 15;
        // The only layer drawn besides the milestone layers on the field maps.
        public const int FieldMapLayer = 52;

        // The name label's shift by facing (right, -, left), in pixels times the display scale.
        public static readonly sbyte[] labelOffsets = { -3, 0, 1 };
        // Badge frames (18 x 18 at scale 2, 9 x 9 at scale 1) and the interaction picture (100 x 96).
        public static SpriteSheet badgeSheet
        {
            get { return IconSheet; }
        }
        public static SpriteSheet pairSheet
        {
            get { return BodySheet; }
        }

        public override void Paint(DrawSurface surface)
        {
            int scale = UiComponent.Unit;
            MapCamera camera = MapCamera.instance;
            float cameraX = camera != null ? camera.x : 0;
            if ((float)((x + PaintMargin) * scale) < cameraX || (float)((x - PaintMargin) * scale) > cameraX + GameController.ScreenWidth)
                return;
            if (hidden != 0)
                return;
            if (GameController.CurrentScreen is RadialMenuScreen || GameController.CurrentScreen is ListOverlayScreen)
                return;
            surface.DrawImage(World.ShadowImage, (facing == FacingLeft ? x + 2 : x - 2) * scale, (y - 1) * scale, DrawSurface.HCenter | DrawSurface.VCenter);
            int map = World.mapId;
            DrawLayers(surface, x * scale, (y + verticalOffset + seatOffset) * scale, map == 24 || map == 53, true);
            NoticeScreen options = NoticeScreen.Instance;
            bool namesShown = options == null || options.Options[0] == 0 || GameScreen.selectedObject == this;
            if (namesShown && map != 24)
                DrawNameLabel(surface, x * scale, y * scale - UiComponent.FontHeight5);
            if (effect != null)
                effect.Draw(surface);
            if (pairMode == -2 && pairAnimCountdown > 0 && pairSheet != null)
                pairSheet.DrawFrame(GameController.FrameCounter % 6 < 3 ? 1 : 0, x * scale, y * scale - figureHeight / 2, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
            base.Paint(surface);
        }

        // At a screen point (previews, lists): shadow, every layer, the label when asked for (at
        // the map position), the bubble.
        public override void PaintAt(DrawSurface surface, int px, int py)
        {
            PaintAt(surface, px, py, false);
        }

        public void PaintAt(DrawSurface surface, int px, int py, bool withLabel)
        {
            surface.DrawImage(World.ShadowImage, facing == FacingLeft ? px + 2 : px - 2, py - 1, DrawSurface.HCenter | DrawSurface.VCenter);
            DrawLayers(surface, px, py, false, false);
            if (withLabel)
            {
                int scale = UiComponent.Unit;
                DrawNameLabel(surface, x * scale, y * scale - UiComponent.FontHeight5);
            }
            if (bubble != null)
                bubble.Draw(surface);
        }

        // The worn layers in list order; a missing record skips its layer. The body layer shows
        // the action's record instead while the action is not the neutral pose, and (when
        // resting is drawn) the resting overlay after it.
        void DrawLayers(DrawSurface surface, int px, int py, bool milestonesOnly, bool withResting)
        {
            if (items == null)
                return;
            GameDataCache cache = GameDataCache.GetInstance();
            for (int i = 0; i < items.Count(); i++)
            {
                DataTemplate record = cache.GetRecord(((CharacterItem)items.Get(i)).itemId);
                if (record == null)
                    continue;
                int layer = record.layer;
                if (milestonesOnly && !GameDataCache.IsMilestone(layer) && layer != FieldMapLayer)
                    continue;
                if (layer != BodyLayer)
                {
                    record.Paint(surface, frame, px, py, facing, 0);
                    continue;
                }
                DataTemplate body = action != NeutralAction ? cache.GetRecord(action) : record;
                if (body != null)
                    body.Paint(surface, frame, px, py, facing, 0);
                if (withResting && (action == NeutralAction || action == 6) && idleTimer < calmness + 1)
                {
                    DataTemplate resting = cache.GetRecord(RestingOverlayRecord);
                    if (resting != null)
                        resting.Paint(surface, frame, px, py, facing, 0);
                }
            }
        }

        // Icon, badge and name above the figure at (x, y): the local player's name in font 6,
        // everybody else's in font 7.
        public void DrawNameLabel(DrawSurface surface, int px, int py)
        {
            int scale = UiComponent.Unit;
            int labelY = py - figureHeight * scale + (verticalOffset + seatOffset) * scale;
            int shift = (facing >= 0 && facing < labelOffsets.Length ? labelOffsets[facing] : 0) * scale;
            int textX = px + shift;
            if (iconId != -1)
            {
                UiFont iconFont = GameController.Font6;
                int half = iconFont != null ? iconFont.LineHeight() / 2 : 0;
                GameDataCache.GetInstance().DrawIconById(surface, iconId, px + shift - nameWidth / 2, labelY + half, DrawSurface.HCenter | DrawSurface.VCenter);
                textX += 7 * scale;
            }
            if (badgeFrame != -1 && badgeSheet != null)
                badgeSheet.DrawFrame(badgeFrame, textX + nameWidth / 2 + 5 * scale, labelY + 3, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
            UiFont font = this == GameSettings.Player ? GameController.Font6 : GameController.Font7;
            if (font != null && name != null)
                font.DrawString(surface, name, textX, labelY, TextAlign.Centre);
        }

        // The worn companion leaves the items; the world makes the figure that follows.
        public void SpawnCompanion()
        {
            ExtractCompanion();
            if (companionId != -1)
                World.AddCompanion(this);
        }

        // A new companion: the old figure linked to this character leaves the map, then the new one
        // is made.
        public void SetCompanion(short id)
        {
            companionId = id;
            object linked = World.FindLinkedObjectById(this.id);
            if (linked != null)
            {
                World.ForgetObject(linked);
                companionId = id;
            }
            SpawnCompanion();
        }
    }
}
