namespace MirelEngine
{
    // Toolbars (one row of buttons, the first, middle and last cells in style variants of their
    // own) and selection grids (rows of a given number of cells in one style): one of the cells
    // is selected. Both run the button grid below.
    public partial class GUI
    {
        static readonly int s_ButtonGridHash = "ButtonGrid".GetHashCode();

        // What the toolbar appends to its style's name to find the styles of its first, middle
        // and last cells.
        const string kToolbarFirstSuffix = "left";
        const string kToolbarMiddleSuffix = "mid";
        const string kToolbarLastSuffix = "right";

        // The point farther than which no cell counts as nearest (squared pixels).
        const float kNoCellDistance = 10000000;

        // ---- Toolbar ------------------------------------------------------------------------

        public static int Toolbar(Rect position, int selected, string[] texts)
        {
            return Toolbar(position, selected, GUIContent.Temp(texts), s_Skin.button);
        }

        public static int Toolbar(Rect position, int selected, Texture[] images)
        {
            return Toolbar(position, selected, GUIContent.Temp(images), s_Skin.button);
        }

        public static int Toolbar(Rect position, int selected, GUIContent[] contents)
        {
            return Toolbar(position, selected, contents, s_Skin.button);
        }

        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style)
        {
            return Toolbar(position, selected, GUIContent.Temp(texts), style);
        }

        public static int Toolbar(Rect position, int selected, Texture[] images, GUIStyle style)
        {
            return Toolbar(position, selected, GUIContent.Temp(images), style);
        }

        // The index of the cell selected now (the one released over, else selected).
        public static int Toolbar(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            GUIStyle first, middle, last;
            StyleVariantsFor(ref style, out first, out middle, out last, kToolbarFirstSuffix, kToolbarMiddleSuffix, kToolbarLastSuffix);
            return ButtonGridControl(position, selected, contents, contents.Length, style, first, middle, last);
        }

        // ---- Selection grid -----------------------------------------------------------------

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount)
        {
            return SelectionGrid(position, selected, GUIContent.Temp(texts), xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount)
        {
            return SelectionGrid(position, selected, GUIContent.Temp(images), xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount)
        {
            return SelectionGrid(position, selected, contents, xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUIContent.Temp(texts), xCount, style);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUIContent.Temp(images), xCount, style);
        }

        // Cells in rows of xCount; null style: the skin's button style.
        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style)
        {
            if (style == null)
                style = skin.button;
            return ButtonGridControl(position, selected, contents, xCount, style, style, style, style);
        }

        // ---- The button grid ----------------------------------------------------------------

        // The variants of the style for the first, middle and last cells: the skin's styles named
        // after the style with the suffixes; a middle the skin lacks is the style itself, a first
        // or last it lacks is the middle. A null style becomes the skin's button style.
        internal static void StyleVariantsFor(ref GUIStyle style, out GUIStyle firstStyle, out GUIStyle midStyle, out GUIStyle lastStyle,
                                              string first, string mid, string last)
        {
            GUISkin current = skin;
            if (style == null)
                style = current.button;
            string baseName = style.name;
            midStyle = current.FindStyle(baseName + mid);
            if (midStyle == null)
                midStyle = style;
            firstStyle = current.FindStyle(baseName + first);
            if (firstStyle == null)
                firstStyle = midStyle;
            lastStyle = current.FindStyle(baseName + last);
            if (lastStyle == null)
                lastStyle = midStyle;
        }

        // The room the gaps of one row take: neighbouring margins collapse into the larger one.
        internal static int TotalRowGap(int xCount, GUIStyle style, GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle)
        {
            if (xCount < 2)
                return 0;
            if (xCount == 2)
                return Mathf.Max(firstStyle.margin.right, lastStyle.margin.left);
            int middleGap = Mathf.Max(midStyle.margin.left, midStyle.margin.right);
            return Mathf.Max(firstStyle.margin.right, midStyle.margin.left) + Mathf.Max(midStyle.margin.right, lastStyle.margin.left)
                   + middleGap * (xCount - 3);
        }

        // The cell pressed and released over (the nearest cell) becomes the selection; a
        // selection grid without columns is refused, as is one of no cells.
        internal static int ButtonGridControl(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style,
                                              GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle)
        {
            GUIUtility.RequireInsideOnGUI();
            int count = contents.Length;
            if (count == 0)
                return selected;
            if (xCount <= 0)
            {
                Debug.LogError("A selection grid needs at least one cell per row; it was given " + xCount);
                return selected;
            }
            int id = GUIUtility.GetControlID(s_ButtonGridHash, FocusType.Plain, position);
            int rows = count / xCount;
            if (count % xCount != 0)
                rows++;
            float totalHorizontalGap = TotalRowGap(xCount, style, firstStyle, midStyle, lastStyle);
            float totalVerticalGap = Mathf.Max(style.margin.top, style.margin.bottom) * (rows - 1);
            float elemWidth = (position.width - totalHorizontalGap) / xCount;
            float elemHeight = (position.height - totalVerticalGap) / rows;
            if (style.fixedWidth != 0)
                elemWidth = style.fixedWidth;
            if (style.fixedHeight != 0)
                elemHeight = style.fixedHeight;

            Event current = Event.current;
            switch (current.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(current.mousePosition))
                    {
                        Rect[] cells = CellRects(position, count, xCount, elemWidth, elemHeight, style, firstStyle, midStyle, lastStyle, false);
                        if (CellUnderPoint(cells, current.mousePosition, true) != -1)
                        {
                            GUIUtility.hotControl = id;
                            current.Use();
                        }
                    }
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl == id)
                        current.Use();
                    break;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl == id)
                    {
                        GUIUtility.hotControl = 0;
                        current.Use();
                        Rect[] cells = CellRects(position, count, xCount, elemWidth, elemHeight, style, firstStyle, midStyle, lastStyle, false);
                        int released = CellUnderPoint(cells, current.mousePosition, true);
                        changed = true;
                        return released;
                    }
                    break;
                case EventType.Repaint:
                    DrawButtonGrid(id, position, selected, contents, xCount, elemWidth, elemHeight, style, firstStyle, midStyle, lastStyle);
                    break;
            }
            return selected;
        }

        // The cells inside the grid's own clip, each not-selected cell in order, then the
        // selected one on top, drawn as on.
        static void DrawButtonGrid(int id, Rect position, int selected, GUIContent[] contents, int xCount, float elemWidth, float elemHeight,
                                   GUIStyle style, GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle)
        {
            int count = contents.Length;
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
            position = new Rect(0, 0, position.width, position.height);
            Vector2 mouse = Event.current.mousePosition;
            bool isHot = GUIUtility.hotControl == id;
            bool noneHot = GUIUtility.hotControl == 0;
            Rect[] cells = CellRects(position, count, xCount, elemWidth, elemHeight, style, firstStyle, midStyle, lastStyle, false);
            int over = CellUnderPoint(cells, mouse, isHot);
            GUIUtility.mouseUsed = GUIUtility.mouseUsed || position.Contains(mouse);
            bool hoverAllowed = (enabled || isHot) && (isHot || noneHot);
            GUIStyle selectedStyle = null;
            for (int i = 0; i < count; i++)
            {
                GUIStyle cellStyle = i == 0 ? firstStyle : midStyle;
                if (i == count - 1)
                    cellStyle = lastStyle;
                if (count == 1)
                    cellStyle = style;
                if (i == selected)
                {
                    selectedStyle = cellStyle;
                    continue;
                }
                cellStyle.Draw(cells[i], contents[i], i == over && hoverAllowed, isHot && enabled, false, false);
            }
            if (selected >= 0 && selected < count)
            {
                bool active = isHot || (selected == over && noneHot);
                selectedStyle.Draw(cells[selected], contents[selected], selected == over && hoverAllowed, active, true, false);
            }
            GUIClip.Pop();
        }

        // The rects of the cells, row by row from the top left of position; between neighbours
        // the larger of their facing margins. Each rect's edges are rounded to whole pixels
        // (halves to even), so a row fills the width without gaps of its own.
        internal static Rect[] CellRects(Rect position, int count, int xCount, float elemWidth, float elemHeight, GUIStyle style,
                                         GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle, bool addBorders)
        {
            Rect[] cells = new Rect[count];
            float x = position.x;
            float y = position.y;
            int column = 0;
            GUIStyle currentStyle = count == 1 ? style : firstStyle;
            for (int i = 0; i < count; i++)
            {
                Rect cell = new Rect(x, y, elemWidth, elemHeight);
                if (addBorders)
                    cell = currentStyle.margin.Add(cell);
                cell.width = Mathf.Round(cell.x + cell.width) - Mathf.Round(cell.x);
                cell.x = Mathf.Round(cell.x);
                cells[i] = cell;
                GUIStyle nextStyle = i == count - 2 ? lastStyle : midStyle;
                x += elemWidth + Mathf.Max(currentStyle.margin.right, nextStyle.margin.left);
                currentStyle = nextStyle;
                column++;
                if (column >= xCount)
                {
                    column = 0;
                    y += elemHeight + Mathf.Max(style.margin.top, style.margin.bottom);
                    x = position.x;
                }
            }
            return cells;
        }

        // The first cell holding the point; else, with findNearest, the cell nearest to it (an
        // earlier cell wins a tie), and -1 only when there is no cell near enough.
        internal static int CellUnderPoint(Rect[] cells, Vector2 point, bool findNearest)
        {
            for (int i = 0; i < cells.Length; i++)
            {
                if (cells[i].Contains(point))
                    return i;
            }
            if (!findNearest)
                return -1;
            float best = kNoCellDistance;
            int nearest = -1;
            for (int i = 0; i < cells.Length; i++)
            {
                Rect cell = cells[i];
                double dx = (double)Mathf.Clamp(point.x, cell.xMin, cell.xMax) - point.x;
                double dy = (double)Mathf.Clamp(point.y, cell.yMin, cell.yMax) - point.y;
                float distance = (float)(dx * dx + dy * dy);
                if (distance < best)
                {
                    best = distance;
                    nearest = i;
                }
            }
            return nearest;
        }
    }
}
