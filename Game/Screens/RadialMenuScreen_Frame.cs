using System;
using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The ring's frame step (marker flight, radius growth, delayed activation), its touch and its
    // paint over the previous screen's content.
    public partial class RadialMenuScreen
    {
        public override void Update()
        {
            if (previousScreen != null)
                previousScreen.Update();
            if (activateDelay > 0)
            {
                activateDelay--;
                if (activateDelay == 0)
                    ActivateSelected();
            }
            try
            {
                int s = UiComponent.Unit;
                if (targetMode)
                {
                    for (int i = 0; targets != null && i < targets.Count(); i++)
                    {
                        SlotEntry marker = (SlotEntry)targets.Get(i);
                        int a = i * angleStep;
                        int sx = centerX + OffsetX(targetRingRadius, a), sy = centerY + OffsetY(targetRingRadius, a);
                        if (ScreenMath.Distance(marker.X, marker.Y, sx, sy) > 10 * s)
                        {
                            int heading = ScreenMath.Angle(sx - marker.X, -(sy - marker.Y));
                            marker.X += OffsetX(10 * s, heading);
                            marker.Y += OffsetY(10 * s, heading);
                        }
                        else
                        {
                            marker.X = sx;
                            marker.Y = sy;
                        }
                    }
                    if (ringRadius < targetRingRadius)
                        ringRadius += 10 * s;
                }
                else
                {
                    if (actionRadius < actionRingRadius)
                    {
                        radiusStep += radiusStep / 2;
                        actionRadius += radiusStep;
                    }
                    for (int i = 0; i < items.Count(); i++)
                        ((SoftCommand)items.Get(i)).Update();
                }
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        public override void ProcessInput()
        {
            int s = UiComponent.Unit;
            frameCounter++;
            if (targetMode)
            {
                if (GameController.PointerPressed)
                    TouchTargetRing(s);
            }
            else if (!TouchActionRing(s))
            {
                return;
            }
            base.ProcessInput();
        }

        void TouchTargetRing(int s)
        {
            float z = UiComponent.Zoom;
            SlotEntry marker = walkMarker;
            if (marker != null && GameController.HitTestIfPressed(marker.X - 20 * s, marker.Y - 20 * s, 40 * s, 40 * s))
            {
                Close();
                if (GameSettings.Player != null)
                    GameSettings.Player.pairMode = -5;
                World.autoSelectBlocked = false;
                if (GameController.World != null)
                    GameController.World.PlanMoveToTarget();
            }
            else
            {
                bool hit = false;
                for (int i = 0; i < items.Count(); i++)
                {
                    int a = i * angleStep;
                    int x = (int)((centerX + OffsetX(ringRadius, a)) * z), y = (int)((centerY + OffsetY(ringRadius, a)) * z);
                    if (GameController.HitTest(x - 20 * s, y - 30 * s + GameController.TopOffset, 40 * s, 50 * s))
                    {
                        GameController.PointerReleased = false;
                        Close();
                        SoftCommand entry = (SoftCommand)items.Get(i);
                        if (entry.Action != null)
                            entry.Action.Run();
                        hit = true;
                        break;
                    }
                }
                if (!hit)
                    Close();
            }
            GameController.PointerReleased = false;
        }

        // False when a press outside every button closed the ring (the soft keys then skip the
        // frame).
        bool TouchActionRing(int s)
        {
            if (GameController.PointerPressed)
            {
                bool hit = false;
                for (int i = 0; i < items.Count(); i++)
                {
                    int px, py;
                    ButtonCentre(i, out px, out py);
                    if (GameController.HitTestIfPressed(px - 15 * s, py - 15 * s, 30 * s, 30 * s))
                    {
                        itemPressed = true;
                        selectedIndex = i;
                        GameController.PointerPressed = false;
                        pressFrame = frameCounter;
                        hit = true;
                        break;
                    }
                }
                if (!hit)
                {
                    GameController.PointerPressed = false;
                    Close();
                    return false;
                }
            }
            if (itemPressed)
            {
                long t = frameCounter - pressFrame;
                int dx = GameController.PressX - GameController.PointerX;
                int dy = GameController.PressY - GameController.PointerY;
                if (GameController.PointerHeld)
                {
                    if (IntMath.Abs(dx) >= 10 * s || IntMath.Abs(dy) > 10 * s)
                        armed = false;
                    else if (t > 3 && t < 8)
                        armed = true;
                }
                if (GameController.PointerReleased)
                {
                    for (int i = 0; i < items.Count(); i++)
                    {
                        int px, py;
                        ButtonCentre(i, out px, out py);
                        if (i != selectedIndex || !GameController.HitTest(px - 15 * s, py - 15 * s, 30 * s, 30 * s))
                            continue;
                        if (t <= 4)
                        {
                            armed = true;
                            activateDelay = 5;
                        }
                        else if (armed)
                        {
                            ActivateSelected();
                        }
                    }
                    GameController.PointerReleased = false;
                }
            }
            return true;
        }

        public override void Paint(DrawSurface surface)
        {
            if (previousScreen != null)
                previousScreen.PaintContent(surface);
            GameController.BeginFullScreenDraw(surface);
            DrawDimOverlay(surface);
            if (targetMode)
                PaintTargetRing(surface);
            else
                PaintActionRing(surface);
            base.Paint(surface);
        }

        static GameImage dimImage;

        // Half-transparent black over the whole screen.
        static void DrawDimOverlay(DrawSurface surface)
        {
            if (dimImage == null)
            {
                dimImage = GameImage.Create(1, 1);
                dimImage.texture.SetPixel(0, 0, new Color(0f, 0f, 0f, 0.5f));
                dimImage.texture.Apply();
            }
            surface.DrawImageStretched(dimImage, 0, 0, GameController.ScreenWidth, GameController.FullHeight);
        }

        static int LabelLift(UiFont font) { return font != null ? font.LineHeight() : 0; }

        public void PaintTargetRing(DrawSurface surface)
        {
            float z = UiComponent.Zoom;
            int s = UiComponent.Unit;
            Matrix4x4 before = ZoomIn(z);
            UiFont font = GameController.Font6;
            for (int i = 0; i < items.Count(); i++)
            {
                int x, y;
                if (targets != null && i < targets.Count())
                {
                    SlotEntry marker = (SlotEntry)targets.Get(i);
                    x = marker.X;
                    y = marker.Y;
                }
                else
                {
                    int a = i * angleStep;
                    x = centerX + OffsetX(ringRadius, a);
                    y = centerY + OffsetY(ringRadius, a);
                }
                SoftCommand entry = (SoftCommand)items.Get(i);
                entry.DrawIcon(surface, x, y);
                if (font != null && entry.Label != null)
                    font.DrawString(surface, entry.Label, x, y - 25 * s - LabelLift(GameController.Font2), TextAlign.Centre);
            }
            ZoomOut(z, before);
        }

        // The zoom around the top-left corner for what is held in map-view pixels; at zoom 1 the
        // GUI matrix is left alone.
        static Matrix4x4 ZoomIn(float z)
        {
            if (z == 1.0f)
                return Matrix4x4.identity;
            Matrix4x4 before = GUI.matrix;
            GUIUtility.ScaleAroundPivot(new Vector2(z, z), Vector2.zero);
            return before;
        }

        static void ZoomOut(float z, Matrix4x4 before)
        {
            if (z != 1.0f)
                GUI.matrix = before;
        }

        public void PaintActionRing(DrawSurface surface)
        {
            float z = UiComponent.Zoom;
            int s = UiComponent.Unit;
            // The anchor figure is redrawn over the shade, except over the world map, which has
            // no figures.
            if (!(previousScreen is WorldMapScreen))
            {
                Matrix4x4 before = ZoomIn(z);
                GameCharacter figure = null;
                int figureY = anchorY;
                if (GameScreen.selectedObject != null && anchorObject != null)
                {
                    figure = GameScreen.selectedObject;
                    figureY = anchorY + (int)(35 * s / 2 + 5.0f * z);
                }
                else if (anchorObject == null)
                {
                    figure = GameSettings.Player;
                    figureY = anchorY + 35 * s / 2;
                }
                if (figure != null)
                {
                    figure.PaintAt(surface, anchorX, figureY, false);
                    if (GameController.Font5 != null && figure.name != null)
                        GameController.Font5.DrawString(surface, figure.name, anchorX, anchorY - 35 * s / 2 - UiComponent.FontHeight5, TextAlign.Centre);
                }
                ZoomOut(z, before);
            }
            GameController.BeginFullScreenDraw(surface);
            PaintButtons(surface);
        }

        // Each entry's button (frame 1 when armed and selected), its label and its icon, in
        // screen pixels.
        public void PaintButtons(DrawSurface surface)
        {
            float z = UiComponent.Zoom;
            int s = UiComponent.Unit;
            UiFont font = GameController.Font6;
            for (int i = 0; i < items.Count(); i++)
            {
                int px, py;
                ButtonCentre(i, out px, out py);
                if (ButtonSheet != null)
                    ButtonSheet.DrawFrame(armed && i == selectedIndex ? 1 : 0, px, py, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
                SoftCommand entry = (SoftCommand)items.Get(i);
                int dy = OffsetY(actionRadius, SlotAngle(i));
                if (font != null && entry.Label != null)
                    font.DrawString(surface, entry.Label, px, (int)(anchorY * z + dy - 20 * s - UiComponent.FontHeight5 / 2), TextAlign.Centre);
                surface.SetColor(0);
                entry.DrawIcon(surface, px, py);
            }
        }
    }

    // An action-ring entry with a menu code and a cell of the popup menu's icon sheet. The sheet
    // is the one the shortcut rows draw from, two columns of n frames (n its frame count): an
    // icon from n on is the second column's cell, row icon mod n, drawn untransformed as the
    // shortcut rows draw it, not the first column's frame mirrored.
    public class RingIconEntry : SoftCommand
    {
        public readonly int icon;

        public RingIconEntry(string label, sbyte code, int icon)
            : base(label, code)
        {
            this.icon = icon;
        }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            SpriteSheet sheet = PopupMenu.IconSheet;
            if (sheet == null || sheet.frameCount == 0)
                return;
            int n = sheet.frameCount;
            if (icon >= n)
                sheet.DrawCell(1, icon % n, x, y, DrawSurface.HCenter | DrawSurface.VCenter, surface);
            else
                sheet.DrawCell(0, icon, x, y, DrawSurface.HCenter | DrawSurface.VCenter, surface);
        }
    }

    // The ring's members as the map's taps, pins and target actions call them.
    public interface IRingMenuMembers
    {
        bool IsOpen();
        void Open(ObjectList commands, ObjectList targets);
        void OpenPlayerActions(object target);
        void Anchor(int x, int y);
        void Pin(MapObject pin);
        SpriteSheet IconSheet();
    }

    // The members over the one ring screen.
    sealed class RingMenuMembers : IRingMenuMembers
    {
        public bool IsOpen()
        {
            return RadialMenuScreen.Instance != null && GameController.CurrentScreen == RadialMenuScreen.Instance;
        }

        public void Open(ObjectList commands, ObjectList targets)
        {
            if (commands == null || commands.Count() == 0)
                return;
            RadialMenuScreen.GetInstance().OpenTargetRing(commands, targets);
        }

        public void OpenPlayerActions(object target)
        {
            RadialMenuScreen.anchorObject = target;
            RadialMenuScreen.GetInstance().OpenPlayerActions();
        }

        public void Anchor(int x, int y)
        {
            RadialMenuScreen ring = RadialMenuScreen.GetInstance();
            ring.anchorX = x;
            ring.anchorY = y;
        }

        public void Pin(MapObject pin)
        {
            RadialMenuScreen.walkMarker = pin != null ? new SlotEntry(pin.x, pin.y) : null;
        }

        public SpriteSheet IconSheet() { return RadialMenuScreen.MarkSheet; }
    }
}
