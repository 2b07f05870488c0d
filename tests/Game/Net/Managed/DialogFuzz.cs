using System;
using System.Text;
using Game.Foundation;
using Game.UI;

namespace GameTests
{
    // Fuzz target of the dialog panel's markup (mirel-managed-fuzz DialogFuzz): the server's -58
    // text laid out by DialogPanel.Open on a screen of a size the first byte chooses, then again
    // after a relayout. Open must never raise; the panel stays on the screen and its scroll range
    // is never negative.
    public static class DialogFuzz
    {
        static readonly int[][] screens = { new[] { 960, 640, 2 }, new[] { 480, 320, 1 }, new[] { 1136, 640, 2 }, new[] { 100, 60, 1 } };

        public static int Run(sbyte[] input)
        {
            if (input.Length < 1)
                return 0;
            int[] screen = screens[(input[0] & 0xFF) % screens.Length];
            GameController.ScreenWidth = screen[0];
            GameController.FullHeight = screen[1];
            GameController.CenterX = screen[0] / 2;
            UiComponent.Unit = screen[2];
            if (GameController.Font4 == null)
                GameController.Font4 = new Game.Screens.UiFont(4);
            if (GameController.Font11 == null)
                GameController.Font11 = new Game.Screens.UiFont(11, GameController.TitleFontFile, 0xFFFFFF, 0x5A5C5C);
            byte[] bytes = new byte[input.Length - 1];
            Buffer.BlockCopy(input, 1, bytes, 0, bytes.Length);
            string text = Encoding.UTF8.GetString(bytes);
            ObjectTable pictures = new ObjectTable();
            for (int i = 1; i <= 3; i++)
            {
                // No texture: the fuzz runner has no graphics device, and the layout reads sizes only.
                GameImage image = (GameImage)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(GameImage));
                image.width = 10 * i;
                image.height = 7 * i;
                pictures.Put("" + i, image);
            }
            DialogPanel.Instance = null;
            DialogPanel panel = DialogPanel.GetInstance();
            panel.Open(pictures, "Title", text, (sbyte)(input[0] >> 4));
            Check(panel);
            panel.Relayout();
            Check(panel);
            DialogPanel.Instance = null;
            return panel.textLines.Count() * 4 + Math.Min(panel.pictures.Count(), 3);
        }

        static void Check(DialogPanel panel)
        {
            if (panel.width > GameController.ScreenWidth || panel.left < 0)
                throw new Exception("The panel is " + panel.width + " wide at " + panel.left + " on a screen " + GameController.ScreenWidth + " wide");
            if (DialogPanel.MaxScroll < 0)
                throw new Exception("Negative scroll range " + DialogPanel.MaxScroll);
        }

        public static sbyte[][] Seeds()
        {
            return new sbyte[][] {
                Seed(0, "Hello~p1,24,0~pworld~n#00FF00 after"),
                Seed(1, "x~c3red~ey ^bold~e ~bbig~p2,17,1~p~p3,0,1~p"),
                Seed(2, "~p~p,,~p9,0,0~p~c~e^~n#12~nplain"),
                Seed(3, "many words many words many words many words many words many words many words"),
            };
        }

        static sbyte[] Seed(int first, string text)
        {
            byte[] bytes = Encoding.UTF8.GetBytes(text);
            sbyte[] seed = new sbyte[bytes.Length + 1];
            seed[0] = (sbyte)first;
            Buffer.BlockCopy(bytes, 0, seed, 1, bytes.Length);
            return seed;
        }
    }
}
