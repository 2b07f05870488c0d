using System;
using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // Records which entry of the menu ran.
    public class ChosenAction : IUiAction
    {
        public static readonly List<int> Runs = new List<int>();
        readonly int index;

        public ChosenAction(int index) { this.index = index; }

        public void Run() { Runs.Add(index); }
    }

    // The shared popup menu on the host level's controller (a 320 x 240 screen): its slide-in
    // panel's motion, its row texts, taps and flings, and the map screen's menus on it.
    public static class PopupMenuProbe
    {
        static ObjectList Entries(int n)
        {
            ObjectList items = new ObjectList();
            for (int i = 0; i < n; i++)
                items.Add(new SoftCommand("Entry " + i, new ChosenAction(i)));
            return items;
        }

        static PopupMenu Fresh()
        {
            ControllerProbe.Reset();
            ChosenAction.Runs.Clear();
            PopupMenu menu = new PopupMenu();
            GameController.PopupMenu = menu;
            return menu;
        }

        static PopupMenu saved;

        static void Keep() { saved = GameController.PopupMenu; }

        static void Restore()
        {
            GameController.PopupMenu = saved;
            GameController.PointerHeld = false;
            ControllerProbe.Reset();
        }

        // slideX after the show and after each frame until it stops moving (at most 30 frames).
        public static string SlideIn(int scale)
        {
            Keep();
            int savedUnit = UiComponent.Unit;
            UiComponent.Unit = scale;
            PopupMenu menu = Fresh();
            menu.ShowSlidePanel(Entries(3), 0);
            StringBuilder text = new StringBuilder().Append(menu.slideX);
            for (int frame = 0; frame < 30; frame++)
            {
                int before = menu.slideX;
                menu.Animate();
                if (menu.slideX == before)
                    break;
                text.Append(' ').Append(menu.slideX);
            }
            text.Append(" open ").Append(menu.open).Append(" edge ").Append(GameController.SidePanelEdge);
            UiComponent.Unit = savedUnit;
            Restore();
            return text.ToString();
        }

        // A slide-out from slideX `from` of the panel at the display scale: the last offset and
        // the frames it took.
        public static string SlideOut(int scale, int from)
        {
            Keep();
            int savedUnit = UiComponent.Unit;
            UiComponent.Unit = scale;
            PopupMenu menu = Fresh();
            menu.ShowSlidePanel(Entries(3), 0);
            menu.slideX = from;
            menu.slideTarget = -menu.width;
            menu.closing = true;
            int frames = 0;
            while (menu.open && frames < 50)
            {
                menu.Animate();
                frames++;
            }
            string result = "ends at " + menu.slideX + " after " + frames + " open " + menu.open + " edge " + GameController.SidePanelEdge;
            UiComponent.Unit = savedUnit;
            Restore();
            return result;
        }

        // The panel's row texts of labels made of count copies of letter, at scale 1 (170 wide),
        // with the width font 2 gives each label.
        public static string Labels(string letters, int count)
        {
            Keep();
            PopupMenu menu = Fresh();
            ObjectList items = new ObjectList();
            StringBuilder widths = new StringBuilder();
            foreach (char letter in letters)
            {
                string label = new string(letter, count);
                items.Add(new SoftCommand(label, new ChosenAction(items.Count())));
                widths.Append(' ').Append(GameController.Font2.StringWidth(label));
            }
            menu.ShowSlidePanel(items, 0);
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < menu.labels.Count(); i++)
                text.Append(i > 0 ? "|" : "").Append((string)menu.labels.Get(i));
            Restore();
            return text + " widths" + widths;
        }

        // A tap on the third row of a panel at rest (pressed, released the next frame) while
        // the list flings at `velocity`, then 20 frames: the entries that ran and whether the
        // panel is still open.
        public static string TapWhileFlinging(int velocity)
        {
            Keep();
            PopupMenu menu = Fresh();
            menu.ShowSlidePanel(Entries(20), 0);
            menu.slideX = menu.slideTarget = 0;
            menu.dropOffset = 0;
            menu.scroll = menu.scrollPos = 100;
            menu.velocity = velocity;
            int s = UiComponent.Unit;
            int px = 50, py = 8 * s + 2 * menu.rowHeight + menu.rowHeight / 2 - menu.scroll;
            GameController.OnPointerPressed(px, py);
            Frame(menu);
            // The fling may not have moved the list: the tapped row is the one under the finger.
            menu.scroll = menu.scrollPos = 100;
            GameController.OnPointerReleased(px, py);
            Frame(menu);
            for (int i = 0; i < 20; i++)
                Frame(menu);
            string result = "ran [" + string.Join(",", ChosenAction.Runs.ConvertAll(i => i.ToString()).ToArray()) + "] open " + menu.open;
            Restore();
            return result;
        }

        // A quick tap on the third row of a panel at rest, then the panel closed before the tap's
        // delay ran out (way 0: the message box's Close, 1: the flags cleared as a relayout does;
        // after `frames` frames: 0 the tap still waits, 7 the slide-out that chooses has begun),
        // then the panel shown again and 40 frames with no touch: the entries that ran and
        // whether the new panel is open.
        public static string CloseWhileATapWaits(int way, int frames)
        {
            Keep();
            PopupMenu menu = Fresh();
            menu.ShowSlidePanel(Entries(5), 0);
            // The host level's screen is only a few rows high: the panel is given room for its
            // third row.
            menu.height = 240;
            menu.slideX = menu.slideTarget = 0;
            menu.dropOffset = 0;
            int s = UiComponent.Unit;
            int px = 50, py = 8 * s + 2 * menu.rowHeight + menu.rowHeight / 2;
            GameController.OnPointerPressed(px, py);
            Frame(menu);
            GameController.OnPointerReleased(px, py);
            Frame(menu);
            for (int i = 0; i < frames; i++)
                Frame(menu);
            if (way == 0)
                menu.Close();
            else
                menu.OpenFlag = menu.SlidingFlag = 0;
            menu.ShowSlidePanel(Entries(5), 0);
            menu.height = 240;
            for (int i = 0; i < 40; i++)
                Frame(menu);
            string result = "ran [" + string.Join(",", ChosenAction.Runs.ConvertAll(i => i.ToString()).ToArray()) + "] open " + menu.open;
            Restore();
            return result;
        }

        // One frame as the controller runs an open menu: its input step, its motion, the end of
        // the frame's pointer flags.
        static void Frame(PopupMenu menu)
        {
            if (menu.open)
            {
                menu.ProcessInput();
                menu.Animate();
            }
            GameController.PointerPressed = false;
            GameController.PointerReleased = false;
        }

        // An open panel shown an empty list, by either presentation: what it holds afterwards.
        public static string ShowEmpty()
        {
            Keep();
            PopupMenu menu = Fresh();
            menu.ShowSlidePanel(Entries(3), 5);
            menu.Animate();
            string before = Describe(menu);
            menu.ShowSlidePanel(new ObjectList(), 9);
            string afterPanel = Describe(menu);
            menu.ShowAt(new ObjectList(), 100, 0, 40, 40);
            string afterStrip = Describe(menu);
            Restore();
            return before + " | " + afterPanel + " | " + afterStrip;
        }

        static string Describe(PopupMenu menu)
        {
            return "open " + menu.open + " strip " + menu.popupMode + " count " + menu.count + " tag " + menu.tag + " slide " + menu.slideX
                + " first " + ((SoftCommand)menu.items.Get(0)).Label;
        }

        // The map screen's main menu (with a server entry; the secondary menu offers one entry
        // when offered is set) as "label:what" rows, what being the action's class, else
        // "id <id>" plus " listener" when the screen listens.
        public static string MainMenu(int offered)
        {
            Keep();
            PopupMenu menu = Fresh();
            ObjectList main = new ObjectList();
            MenuEntry entry = new MenuEntry();
            entry.label = "News";
            main.Add(entry);
            ObjectList sub = new ObjectList();
            MenuEntry hidden = new MenuEntry();
            hidden.label = "Hidden";
            hidden.value = 1;
            sub.Add(hidden);
            MenuEntry shown = new MenuEntry();
            shown.label = "Shown";
            shown.value = offered != 0 ? 0 : 2;
            sub.Add(shown);
            ObjectList savedA = GameScreen.menuA, savedB = GameScreen.menuB;
            GameScreen.menuA = main;
            GameScreen.menuB = sub;
            string result;
            try
            {
                GameScreen.GetInstance().OpenMenu();
                result = Rows(menu);
                if (offered != 0)
                {
                    GameScreen.GetInstance().OnMenuItem(5);
                    result += " || " + Rows(menu);
                }
            }
            finally
            {
                GameScreen.menuA = savedA;
                GameScreen.menuB = savedB;
            }
            Restore();
            return result;
        }

        static string Rows(PopupMenu menu)
        {
            StringBuilder text = new StringBuilder(menu.open && !menu.popupMode ? "panel" : "closed");
            for (int i = 0; i < menu.count; i++)
            {
                SoftCommand c = (SoftCommand)menu.items.Get(i);
                text.Append(" ").Append(c.Label).Append(':');
                if (c.Action != null)
                    text.Append(c.Action.GetType().Name);
                else
                    text.Append("id ").Append(c.Id).Append(c.Listener == GameScreen.GetInstance() ? " listener" : "");
            }
            return text.ToString();
        }

        // Choosing the selected row of the main menu, the first server entry (code 9, at position
        // 0): what its action sent (through builders over a recording transport).
        public static string ChooseServerEntry()
        {
            Keep();
            PopupMenu menu = Fresh();
            ObjectList main = new ObjectList();
            MenuEntry entry = new MenuEntry();
            entry.label = "News";
            entry.number = 9;
            main.Add(entry);
            RecordingTransport transport = new RecordingTransport();
            GameScreen.gameRequests = new GameRequests(transport);
            ObjectList savedA = GameScreen.menuA;
            GameScreen.menuA = main;
            string result = "nothing raised";
            try
            {
                GameScreen.GetInstance().OpenMenu();
                menu.selectedIndex = 1;
                menu.Choose();
                result = transport.Sent.Count == 0 ? "nothing sent" : string.Join(" ", transport.Sent.ToArray());
            }
            catch (NotImplementedException failure)
            {
                result = "raised " + failure.Message;
            }
            finally
            {
                GameScreen.menuA = savedA;
                GameScreen.gameRequests = null;
            }
            Restore();
            return result;
        }
    }
}
