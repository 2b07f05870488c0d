using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace GameTests
{
    // The figure family and the frame regions over a game data cache of the probe's own (its
    // requests recorded by DataProbe's transport): region 3 (1, 2, 10 x 6) of image record 9,
    // item image 9 of the data tables, template record 40 (a MapLabel: frames 3, 3, offsets
    // 5 / -4 and 7 / 2), record 41 of another type. Draw calls as DrawRecorder's lines, then
    // " | " and the requests sent.
    public static class FigureProbe
    {
        static DrawSurface surface;
        static DrawRecorder recorder;

        public static void Reset(int unit)
        {
            DataProbe.Reset();
            UiComponent.Unit = unit;
            FrameRegion region = new FrameRegion();
            region.id = 3; region.x = 1; region.y = 2; region.width = 10; region.height = 6; region.imageId = 9;
            GameDataCache.Frames = new FrameRegion[] { null, null, null, region };
            ImageRecord record = new ImageRecord();
            record.image = DrawRecorder.Image(64, 64);
            GameDataCache.Images.Put(GameDataCache.KeyText(9), record);
            DataTables.ItemImages = new GameImage[10];
            DataTables.ItemImages[9] = DrawRecorder.Image(32, 32);
            MapLabel label = new MapLabel();
            label.id = 40;
            label.kind = -1;
            label.iconIds[0] = 3;
            label.iconIds[1] = 3;
            label.offsetsX[0] = 5; label.offsetsY[0] = -4;
            label.offsetsX[1] = 7; label.offsetsY[1] = 2;
            DataTemplate[] templates = new DataTemplate[42];
            templates[40] = label;
            templates[41] = new PlainTemplate();
            GameDataCache.Templates = templates;
            DataProbe.Sent();
            NewSurface();
        }

        static void NewSurface()
        {
            surface = new DrawSurface();
            recorder = new DrawRecorder();
            surface.Recorder = recorder;
        }

        static string Result(string raised)
        {
            string text = string.Join("; ", recorder.Calls.ToArray()) + " | " + DataProbe.Sent();
            NewSurface();
            return raised == null ? text : text + " ! " + raised;
        }

        // What one figure or region draw does: 0 DrawAt of a plain figure (kind, imageId) at
        // (100, 50) anchor 3; 1 its DrawTransformed with transform 2; 2 a template figure's
        // DrawTransformed (record, imageId, template 9) at (100, 50) transform t anchor 3;
        // 3 its DrawPart (part) with transform t; 4 region 3's DrawFromSheet; 5 its
        // DrawFromTemplate; 6 its DrawFromTemplateTransformed (t); 7 the base's DrawPart; 8 DrawFromSheet without item images.
        public static string Draw(int unit, int op, int kind, int imageId, int record, int part, int t)
        {
            Reset(unit);
            return Run(op, kind, imageId, record, part, t);
        }

        static string Run(int op, int kind, int imageId, int record, int part, int t)
        {
            string raised = null;
            try
            {
                MapFigure plain = new PlainFigure();
                plain.kind = (short)kind;
                plain.imageId = (short)imageId;
                TemplateFigure figure = new TemplateFigure();
                figure.recordId = (short)record;
                figure.imageId = (short)imageId;
                figure.templateId = 9;
                FrameRegion region = GameDataCache.Frames[3];
                switch (op)
                {
                    case 0: plain.DrawAt(surface, 100, 50, 3); break;
                    case 1: plain.DrawTransformed(surface, 100, 50, 2, 3); break;
                    case 2: figure.DrawTransformed(surface, 100, 50, t, 3); break;
                    case 3: figure.DrawPart(surface, part, 100, 50, t, 3); break;
                    case 4: region.DrawFromSheet(surface, 100, 50, 3); break;
                    case 5: region.DrawFromTemplate(surface, 100, 50, 3); break;
                    case 6: region.DrawFromTemplateTransformed(surface, 100, 50, t, 3); break;
                    case 7: plain.DrawPart(surface, part, 100, 50, t, 3); break;
                    default:
                        DataTables.ItemImages = new GameImage[0];
                        region.DrawFromSheet(surface, 100, 50, 3);
                        break;
                }
            }
            catch (System.Exception failure)
            {
                raised = failure.GetType().Name;
            }
            return Result(raised);
        }

        // A cached picture figure (kind 2000, id 77) drawn on `frames` frames; the picture
        // (12 x 7) arrives before frame `arrival` (-1 never). One result per frame.
        public static string[] CachedFrames(int frames, int arrival)
        {
            Reset(1);
            MapFigure figure = new PlainFigure();
            figure.kind = 2000;
            figure.imageId = 77;
            List<string> results = new List<string>();
            for (int f = 0; f < frames; f++)
            {
                if (f == arrival)
                    GameDataCache.Pictures.Put(GameDataCache.KeyText(77), ImageEntry.Of(DrawRecorder.Image(12, 7)));
                figure.DrawAt(surface, 100, 50, 3);
                results.Add(Result(null));
            }
            return results.ToArray();
        }

        // The image entry's two constructors: placeholder stamp; an entry of a 12 x 7 picture.
        public static int[] Entries()
        {
            ImageEntry placeholder = ImageEntry.Placeholder();
            ImageEntry entry = ImageEntry.Of(DrawRecorder.Image(12, 7));
            return new int[] { placeholder.stamp, placeholder.image == null ? 1 : 0, entry.stamp, entry.width, entry.height };
        }
    }
}
