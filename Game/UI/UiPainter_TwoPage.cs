using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.UI
{
    // The two-page character panel below the strip menu: two tabs, two page arrows, the player's
    // figure and two lines about the player. Both scales place the pieces differently, and at
    // scale 1 a pressed arrow moves outwards by half its timer.
    public abstract partial class UiPainter
    {
        // The tab button picture (two frames: chosen and not chosen).
        public const string TabSheetName = "Ui/TabButton";

        public void LoadTabSheet()
        {
            try
            {
                int w = scale.Scale == 2 ? 67 : 32, h = scale.Scale == 2 ? 40 : 20;
                lazySheet = new SpriteSheet(PainterPictures.Picture(TabSheetName), w, h);
            }
            catch (Exception failure)
            {
                // The panel keeps the sheet it had (none on the first try).
                DebugLog.LogException(failure);
            }
        }

        // The surface is translated to the strip menu's origin by the caller; pageFlag is not used.
        public void DrawTwoPagePanel(DrawSurface surface, int pageFlag, int mode, int leftTimer, int rightTimer)
        {
            ListMenu menu = ListMenu.GetInstance();
            int mw = menu.width, sh = ListMenu.stripHeight, lh = UiComponent.FontHeight3;
            int a = leftTimer / 3, b = rightTimer / 3;
            const int centred = DrawSurface.HCenter | DrawSurface.VCenter;
            bool high = scale.Scale == 2;
            GameImage[][] arrows = ListMenu.arrowImages;
            GameCharacter player = GameSettings.Player;
            string[] captions = GameTexts.List311;
            surface.SetColor(0x50DBC5);
            if (high)
            {
                surface.FillRect(8, sh + 90, mw - 16, 80);
                lazySheet.DrawFrame(mode == 2 ? 1 : 0, mw / 2 - 41, sh + 45, 0, centred, surface);
                lazySheet.DrawFrame(mode == 2 ? 0 : 1, mw / 2 + 41, sh + 45, 0, centred, surface);
                GameController.Font3.DrawString(surface, captions[0], mw / 2 - 42, sh + 45 - lh / 2, TextAlign.Centre);
                GameController.Font3.DrawString(surface, captions[1], mw / 2 + 42, sh + 45 - lh / 2, TextAlign.Centre);
                surface.DrawImage(arrows[a][2], mw / 2 - 90, sh + 130, centred);
                surface.DrawImage(arrows[b][3], mw / 2 + 90, sh + 130, centred);
                player.PaintAt(surface, mw / 2 + 1, sh + 160, false);
                GameController.Font0.DrawString(surface, GameTexts.Text89 + player.firstPanelText, mw / 2, sh + 190, TextAlign.Centre);
                GameController.Font0.DrawString(surface, GameTexts.Text71 + player.secondPanelText, mw / 2, sh + 190 + lh, TextAlign.Centre);
                GameController.BeginScreenDraw(surface);
            }
            else
            {
                surface.FillRect(4, sh + 20 + lh / 2 + 15, mw - 8, 50);
                lazySheet.DrawFrame(mode == 2 ? 1 : 0, mw / 2 - 21, sh + 20, 0, centred, surface);
                lazySheet.DrawFrame(mode == 2 ? 0 : 1, mw / 2 + 21, sh + 20, 0, centred, surface);
                // The captions sit one pixel off the tabs' symmetry, as the panel was laid out.
                GameController.Font3.DrawString(surface, captions[0], mw / 2 - 22, sh + 20 - lh / 2, TextAlign.Centre);
                GameController.Font3.DrawString(surface, captions[1], mw / 2 + 21, sh + 20 - lh / 2, TextAlign.Centre);
                surface.DrawImage(arrows[a][2], mw / 2 - 45 - leftTimer / 2, sh + lh / 2 + 60, centred);
                surface.DrawImage(arrows[b][3], mw / 2 + 45 + rightTimer / 2, sh + lh / 2 + 60, centred);
                player.PaintAt(surface, mw / 2 + 1, sh + 87, false);
                GameController.Font0.DrawString(surface, GameTexts.Text89 + player.firstPanelText, mw / 2, sh + 100, TextAlign.Centre);
                GameController.Font0.DrawString(surface, GameTexts.Text71 + player.secondPanelText, mw / 2, sh + 115, TextAlign.Centre);
                GameController.BeginScreenDraw(surface);
                surface.SetColor(0);
            }
        }

        // A press on the panel of the appearance screen (the two-page screen): the two variant
        // tabs choose the variant and rebuild its lists, leaving the press for later handlers
        // of the frame; the two arrows step the choice, flash for 5 frames and take the press.
        // The rectangles are the strip menu's, edges included; the first hit acts.
        public void HandleTwoPageInput()
        {
            if (!GameController.PointerPressed)
                return;
            AppearanceScreen screen = AppearanceScreen.GetInstance();
            ListMenu menu = ListMenu.GetInstance();
            int mx = menu.x, my = menu.y, mw = menu.width, sh = ListMenu.stripHeight, lh = UiComponent.FontHeight3;
            bool high = scale.Scale == 2;
            if (high ? GameController.HitTest(mx + mw / 2 - 81, my + sh + 15, 80, 60) : GameController.HitTest(mx + mw / 2 - 42, my + sh + 5, 40, 30))
            {
                screen.variant = 1;
                screen.Open();
            }
            else if (high ? GameController.HitTest(mx + mw / 2 + 1, my + sh + 15, 80, 60) : GameController.HitTest(mx + mw / 2, my + sh + 5, 40, 30))
            {
                screen.variant = 2;
                screen.Open();
            }
            else if (high ? GameController.HitTest(mx + mw / 2 - 130, my + sh + 90, 80, 80)
                          : GameController.HitTest(mx + mw / 2 - 65, my + sh + 20 + lh / 2 + 15, 40, 50))
            {
                screen.page = 1;
                screen.Step(-1);
                screen.leftFlash = 5;
                GameController.PointerPressed = false;
            }
            else if (high ? GameController.HitTest(mx + mw / 2 + 50, my + sh + 90, 80, 80)
                          : GameController.HitTest(mx + mw / 2 + 25, my + sh + 20 + lh / 2 + 15, 40, 50))
            {
                screen.page = 1;
                screen.Step(1);
                screen.rightFlash = 5;
                GameController.PointerPressed = false;
            }
        }
    }
}
