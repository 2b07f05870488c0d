using System;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Custom maps: the server sends a map as its own sheet (command -94) and a graphics layer whose
    // numbers count the sheet's frames: the first column is floor, the second obstacles, and each
    // later frame k is a marker kind. They are translated into the standard special graphics, the
    // codes derived by ParseMap without a record, and the drawn graphics put back.
    public partial class World
    {
        // Command -94: the custom map's id and sheet image; its graphics layer is already in
        // cellGraphics.
        // Bytes that are no image are refused before anything changes.
        public void OnCustomMap(sbyte id, sbyte[] image)
        {
            GameImage sheetImage = ScreenMath.ImageFromBytes(ByteConvert.ToUnsignedBytes(image));
            if (sheetImage == null)
                throw new FormatException("The custom map's sheet is no image (" + image.Length + " bytes)");
            customMapId = id;
            int frame = 24 * UiComponent.Unit;
            tileSheet = new SpriteSheet(sheetImage, frame, frame);
            LoadCustomMap();
        }

        // n is the number of frames in a column of the custom sheet.
        public void LoadCustomMap()
        {
            int n = tileSheet != null && tileSheet.frameHeight > 0 ? tileSheet.image.height / tileSheet.frameHeight : 1;
            LoadCustomMap(n);
        }

        internal void LoadCustomMap(int n)
        {
            ArrivalVehicle.busy = 0;
            ClearAllLists();
            AddObject(GameSettings.Player);
            short[] copy = (short[])cellGraphics.Clone();
            tileCodes = new sbyte[copy.Length];
            sbyte[] e = new sbyte[125];
            sbyte p = 0, q = 0;
            customSlotsEnabled = false;
            for (int cell = 0; cell < cellGraphics.Length; cell++)
            {
                int v = cellGraphics[cell];
                if (v < n)
                {
                    cellGraphics[cell] = -4;
                    continue;
                }
                if (v < 2 * n)
                {
                    cellGraphics[cell] = -5;
                    continue;
                }
                int k = v - 2 * n;
                int x0 = CellX(cell), y0 = CellY(cell);
                switch (k)
                {
                    case 0:
                        cellGraphics[cell] = 98;
                        decorations.Add(new ImageElement(846, x0 + 12, y0 + 12, 0, 0));
                        break;
                    case 2: cellGraphics[cell] = 133; break;
                    case 3: cellGraphics[cell] = 146; break;
                    case 12: cellGraphics[cell] = 144; break;
                    case 13: cellGraphics[cell] = 145; break;
                    case 14:
                        customSlotsEnabled = true;
                        AddRunLabel(cell, p, 0);
                        p++;
                        cellGraphics[cell] = 178;
                        copy[cell] = 33;
                        break;
                    case 15:
                        q++;
                        copy[cell] = 0;
                        cellGraphics[cell] = 179;
                        break;
                    default:
                        if (k < e.Length)
                            AddRunLabel(cell, e[k], 0);
                        tileCodes[cell] = (sbyte)(k - 125);
                        cellGraphics[cell] = -3;
                        break;
                }
                bool firstOfKind = k < e.Length && e[k] == 0;
                short[] images = GameScreen.customDecorationImages;
                if (k > 0 && firstOfKind && images != null && k - 1 < images.Length && images[k - 1] != -1)
                    decorations.Add(new ImageElement(images[k - 1], x0 + RunHalfWidth(cell, copy), y0 + 20, 0, 0));
                if (k != 14)
                    CopyNeighbourGraphic(cell, copy);
                if (k < e.Length)
                    e[k]++;
            }
            MapCamera.freeScroll = false;
            if (GameSettings.Player != null)
                GameSettings.Player.state = 0;
            ParseMap(null, GameScreen.mapNumber + 1, false);
            mapId = GameScreen.mapNumber;
            cellGraphics = copy;
            MapCamera.GetInstance().Reset(GameScreen.mapNumber + 1);
            GameController.HideMessageBox();
            loadedImageSet = -1;
            loadedSheetVariant = -1;
            PlaceMapMarkers();
            GameScreen.Lists.SendCmd50(GameScreen.mapNumber, -1);
            BeginMapPrerender();
        }

        // The custom map's markers with their footprints, then the decorations in draw order.
        public void PlaceMapMarkers()
        {
            if (customMarkers == null || markerShapes == null)
                return;
            for (int i = 0; i < customMarkers.Count(); i++)
            {
                MapMarker m = customMarkers.Get(i) as MapMarker;
                if (m == null)
                    continue;
                StampFootprint(m, FindMarkerShape(m.entryId));
                MapMarker placed = new MapMarker();
                placed.Init(1, m.x * 24, m.y * 24, m.placementValue, m.entryId);
                placed.transform = m.transform;
                decorations.Add(placed);
            }
            SortObjects(decorations);
        }
    }
}
