using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The options screen: a panel that slides up over the screen it was opened from, with two
    // on/off switches and the sound volume in steps of 10, each changed with a left and a right
    // arrow. It keeps the five option values and the volume in one stored record of 6 bytes
    // (LoadTable at start, SaveSelection on close). The sound bank, the music fades and several
    // screens read the shared instance. Main thread only.
    public class NoticeScreen : ScreenBase
    {
        // The stored record of the table: a count (unsigned byte), then that many signed bytes.
        public const string TableRecordKey = "NoticeTable";
        // The options record: 6 signed bytes, the volume, then Values [0] to [4].
        public const string OptionsRecordKey = "NoticeOptions";
        public const int ValueCount = 5;
        public const int RowCount = 3;
        // The panel's inner margin (pixels).
        public const int PanelMargin = 8;
        // Frames an arrow keeps its pressed look.
        public const int PressFrames = 5;

        static NoticeScreen instance;

        // 0 to 100 in steps of 10; the screen starts at 10.
        public int Volume = 10;
        // The five option values, each 0 or 1: rows 0 and 1 are the switches, 2 the sound
        // indicator; [4] is the variant the variant choice stored. Every layout makes them zeros
        // again until the next load.
        public int[] Values = new int[ValueCount];
        // Entry 0 not 0 hides the characters' name labels.
        public sbyte[] Options = new sbyte[4];
        // The loaded table; empty until a record is loaded.
        public sbyte[] Table = new sbyte[0];
        public int Height;
        public int Width;

        public ScreenBase previous;
        // Lines counted in the panel height; 0 to 3 are set by every layout.
        public bool[] lineFlags = new bool[ValueCount];
        // Per row, frames left of the pressed look of the left [0] and right [1] arrow.
        public sbyte[][] pressCounters = { new sbyte[2], new sbyte[2], new sbyte[2] };
        // The panel's vertical offset, from the screen height down to 0.
        public int slideOffset;
        public int lineHeight;
        public int panelX, panelY;
        public int rowHeight;

        // The close command is the screen's action command, the middle soft key.
        NoticeScreen()
        {
            MiddleCommand = SoftCommand.CreateWithListener(GameTexts.BackLabel, 0, this);
        }

        // The shared instance, created on first use.
        public static NoticeScreen GetInstance()
        {
            if (instance == null)
                instance = new NoticeScreen();
            return instance;
        }

        // The shared instance or null, without creating it (compared with the current screen).
        public static NoticeScreen Instance
        {
            get { return instance; }
        }

        // Whether the shared instance exists, without creating it.
        public static bool Exists
        {
            get { return instance != null; }
        }

        static bool SoundAvailable { get { return ScriptHost.NewerDevice; } }

        // ---- Layout, loading and saving --------------------------------------------------------

        public void ComputeHeight()
        {
            int s = UiComponent.Unit;
            lineHeight = DialogPanel.LineHeight;
            slideOffset = GameController.ScreenHeight;
            int height = ListMenu.stripHeight + 2 * PanelMargin - 10;
            for (int i = 0; i < lineFlags.Length; i++)
                if (lineFlags[i])
                    height += lineHeight;
            int width = (20 * s + 210) * s;
            ListMenu menu = ListMenu.GetInstance();
            menu.Open(GameTexts.Text201, width, height, 1, -1, null);
            panelX = menu.x;
            panelY = menu.y;
            Height = menu.height;
            Width = menu.width;
            rowHeight = (menu.height - ListMenu.stripHeight - 2 * PanelMargin) / RowCount;
            for (int i = 0; i < 4; i++)
                lineFlags[i] = true;
            Values = new int[ValueCount];
        }

        // The layout, then the options record and the table record.
        public void LoadTable()
        {
            ComputeHeight();
            LoadOptions();
            sbyte[] record = LocalStore.Load(TableRecordKey);
            if (record == null)
                return;
            DataStream stream = new DataStream(record);
            sbyte[] table = new sbyte[stream.ReadUnsignedByte()];
            for (int i = 0; i < table.Length; i++)
                table[i] = stream.ReadByte();
            stream.Release();
            Table = table;
        }

        // The options record; without one the values stay 0 and the volume as it was.
        void LoadOptions()
        {
            sbyte[] record = LocalStore.Load(OptionsRecordKey);
            if (record == null)
                return;
            ReadOptions(record);
            RefreshTexts();
        }

        // The volume, then the values, where any byte other than 0 and 1 reads as 0; the missing
        // bytes of a short record read 0, bytes after the sixth are ignored. A stored volume
        // outside 0..100 (a damaged record: the screen writes only steps of 10 within it) is
        // brought into it.
        internal void ReadOptions(sbyte[] record)
        {
            DataStream stream = new DataStream(record);
            Volume = System.Math.Max(0, System.Math.Min(100, (int)stream.ReadByte()));
            for (int i = 0; i < ValueCount; i++)
            {
                int value = stream.ReadByte();
                Values[i] = value == 1 ? 1 : 0;
            }
            stream.Release();
        }

        // Stores the volume and writes the options record (the volume and the five values, one
        // byte each).
        public void SaveSelection(int volume)
        {
            Volume = volume;
            sbyte[] record = new sbyte[1 + ValueCount];
            record[0] = (sbyte)volume;
            for (int i = 0; i < ValueCount; i++)
                record[i + 1] = (sbyte)Values[i];
            LocalStore.Save(OptionsRecordKey, record);
            RefreshTexts();
        }

        static void RefreshTexts()
        {
            if (GameController.Painter != null)
                GameController.Painter.LoadTextTables();
        }

        // ---- Screen ------------------------------------------------------------------------------

        public override void Show()
        {
            ComputeHeight();
            previous = GameController.CurrentScreen == this ? previous : GameController.CurrentScreen;
            GameController.CurrentScreen = this;
            LoadTable();
            Values[2] = 1;
            if (!SoundAvailable)
            {
                Volume = 0;
                Values[0] = Values[1] = Values[2] = 0;
            }
            else if (Volume == 0)
            {
                Values[2] = 0;
            }
        }

        // The row's arrow centre line (screen pixels, before the slide).
        int RowCentre(int row)
        {
            return panelY + ListMenu.stripHeight + rowHeight / 2 + row * rowHeight + UiComponent.FontHeight1 / 2;
        }

        public override void ProcessInput()
        {
            base.ProcessInput();
            if (!SoundAvailable || !GameController.PointerPressed)
                return;
            int s = UiComponent.Unit;
            int w = ListMenu.GetInstance().width;
            int a = panelX + w - w / 3;
            for (int i = 0; i < RowCount; i++)
            {
                int cy = RowCentre(i);
                if (GameController.HitTestIfPressed(a - 80 * s + 20, cy - 20 * s, 40 * s, 40 * s))
                {
                    Step(-1, i);
                    GameController.PointerPressed = false;
                    return;
                }
                if (GameController.HitTestIfPressed(a + 40 * s - 20, cy - 20 * s, 40 * s, 40 * s))
                {
                    Step(1, i);
                    GameController.PointerPressed = false;
                    return;
                }
            }
        }

        // One arrow of a row: the volume moves by 10 within 0..100 (row 2); a switch toggles
        // whichever arrow it was (rows 0 and 1).
        public void Step(int delta, int row)
        {
            if (row < 0 || row >= RowCount)
                return;
            pressCounters[row][delta < 0 ? 0 : 1] = PressFrames;
            if (row == 2)
            {
                Volume = System.Math.Max(0, System.Math.Min(100, Volume + 10 * delta));
                SoundBank.SetVolume(Volume / 100f);
            }
            else
            {
                Values[row] = Values[row] == 0 ? 1 : 0;
            }
        }

        public override void OnListenerCommand(int id, int option)
        {
            if (id == 0)
                Close();
        }

        // Saves, shows the screen it came from and lays the game out again.
        public void Close()
        {
            SaveSelection(Volume);
            if (previous != null)
                previous.Show();
            GameController.Relayout(GameController.AppliedWidth, GameController.AppliedHeight);
        }

        public override void Update()
        {
            if (previous != null && previous != this)
                previous.Update();
            for (int i = 0; i < RowCount; i++)
                for (int k = 0; k < 2; k++)
                    if (pressCounters[i][k] > 0)
                        pressCounters[i][k]--;
            if (slideOffset != 0)
                slideOffset /= 2;
        }

        public override void Paint(DrawSurface surface)
        {
            if (previous != null && previous != this)
                previous.PaintContent(surface);
            PaintContent(surface);
            base.Paint(surface);
            surface.SetColor(0);
        }

        // The panel at the slide offset, then (with sound output) the three rows.
        public override void PaintContent(DrawSurface surface)
        {
            int s = UiComponent.Unit;
            ListMenu menu = ListMenu.GetInstance();
            surface.Translate(-surface.GetTranslateX(), -surface.GetTranslateY());
            surface.Translate(0, slideOffset);
            menu.Paint(surface);
            if (!SoundAvailable)
                return;
            surface.Translate(-surface.GetTranslateX(), -surface.GetTranslateY());
            surface.Translate(panelX, panelY + slideOffset + ListMenu.stripHeight);
            int w = menu.width;
            int centre = rowHeight / 2;
            string[][] texts = GameTexts.Lists322;
            UiFont font = GameController.Font0;
            for (int i = 0; i < RowCount; i++)
            {
                if (!lineFlags[i])
                    continue;
                if (font != null && texts != null && i < texts.Length)
                {
                    font.DrawString(surface, texts[i][2], 20, centre, TextAlign.Left);
                    int value = Values[i] == 1 ? 1 : 0;
                    font.DrawString(surface, texts[i][value], w - w / 3, centre, TextAlign.Centre);
                }
                GameImage[][] arrows = ListMenu.arrowImages;
                if (arrows != null)
                {
                    GameImage left = Arrow(arrows, pressCounters[i][0] / 3, 2);
                    GameImage right = Arrow(arrows, pressCounters[i][1] / 3, 3);
                    int y = centre + UiComponent.FontHeight1 / 2;
                    if (left != null)
                        surface.DrawImage(left, w - w / 3 - 60 * s + 20, y, DrawSurface.HCenter | DrawSurface.VCenter);
                    if (right != null)
                        surface.DrawImage(right, w - w / 3 + 60 * s - 20, y, DrawSurface.HCenter | DrawSurface.VCenter);
                }
                centre += rowHeight;
            }
            if (font != null)
                font.DrawString(surface, Volume.ToString(), w - w / 3, centre - rowHeight, TextAlign.Centre);
        }

        static GameImage Arrow(GameImage[][] sets, int state, int index)
        {
            if (state < 0 || state >= sets.Length || sets[state] == null || index >= sets[state].Length)
                return null;
            return sets[state][index];
        }

        // Tests: forgets the shared instance.
        internal static void Forget()
        {
            instance = null;
        }
    }
}
