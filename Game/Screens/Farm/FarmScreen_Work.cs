using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The timed work steps (the player walks to the tile, swings the tool for 21 frames, then
    // the cell changes), the queue of actions waiting for the step to end, marking several
    // cells and working them one after another, and the care tour.
    public partial class FarmScreen
    {
        // The tool element's kind among the decorations.
        public const int ToolElementKind = -2;
        // The plot sign's kind among the decorations.
        public const int PlotSignKind = -3;

        public void RunOrQueue(IUiAction action)
        {
            if (workKind != -1)
                actionQueue.Add(action);
            else
                action.Run();
        }

        public void RunNextAction()
        {
            if (tourActive)
            {
                OnMenuItem(10);
                return;
            }
            if (actionQueue.Count() > 0)
            {
                IUiAction action = (IUiAction)actionQueue.Get(0);
                actionQueue.RemoveAt(0);
                action.Run();
                return;
            }
            if (careMarkMode)
                WalkToNextMarked();
        }

        public void StartWork(int kind, int itemId)
        {
            workItemId = itemId;
            workKind = (sbyte)kind;
            GameCharacter player = GameSettings.Player;
            if (player == null)
                return;
            player.pairMode = -1;
            player.walkModeArg = -1;
            if (kind == 4)
            {
                MapObject selected = World.selectedObject;
                workTarget = selected != null ? new SlotEntry(selected.x / World.tileSize, selected.y / World.tileSize) : null;
            }
            else
                workTarget = cursor != null ? new SlotEntry(cursor.X, cursor.Y) : null;
            if (workTarget == null)
                return;
            player.targetX = workTarget.X * World.tileSize + (player.facing == MapWalker.faceBack ? World.tileSize : 0);
            player.targetY = workTarget.Y * World.tileSize + 12;
        }

        // Once the player stands at the work tile: it faces the tile, the tool appears beside it
        // and (for tilling, watering and harvesting) the pose swings every 0.2 s.
        public void UpdateWork()
        {
            GameCharacter player = GameSettings.Player;
            if (workKind == -1 || player == null)
                return;
            if (workStamp == -1 && player.state == 0)
            {
                workStamp = Now() / 100;
                int i = workKind == 4 ? 0 : workTarget == null ? -1 : CellIndexAt(workTarget);
                if (workTarget != null)
                    player.facing = workTarget.X * World.tileSize < player.x ? MapWalker.faceBack : MapWalker.faceLead;
                player.restFacing = player.facing;
                if (heldAnimal != null)
                {
                    heldAnimal.Paused = false;
                    heldAnimal = null;
                }
                if (i == -1)
                {
                    FinishWork();
                    return;
                }
                bool right = player.facing == MapWalker.faceLead;
                int offset = workKind == 0 ? 15 : 10;
                int w = toolSheet != null ? toolSheet.frameWidth : 0;
                int h = toolSheet != null ? toolSheet.frameHeight : 0;
                World.decorations.Add(new UiElement(ToolElementKind, player.x + (right ? offset : -offset), player.y - (workKind == 0 ? 8 : 5), w, h));
                World.SortObjects(World.decorations);
                return;
            }
            if (workStamp != -1 && workKind >= 0 && workKind <= 2 && Now() / 100 - workStamp > 2)
            {
                workStamp = Now() / 100;
                player.SetState((sbyte)(player.state == 6 ? 0 : 6));
            }
        }

        public void FinishWork()
        {
            for (int k = World.decorations.Count() - 1; k >= 0; k--)
            {
                UiElement element = World.decorations.Get(k) as UiElement;
                if (element != null && !(element is TimedMapItem) && element.kind == ToolElementKind)
                    World.decorations.RemoveAt(k);
            }
            workStamp = -1;
            GameCharacter player = GameSettings.Player;
            int i = FindCellAt(workTarget);
            if (i == -1)
            {
                workKind = -1;
                if (player != null)
                {
                    player.SetState(0);
                    player.pairMode = 0;
                }
                RunNextAction();
                return;
            }
            TimedMapItem cell = CellAt(i);
            if (workItemId == -1 && workKind == 0)
            {
                cell.groundCode = groundCodes[1];
                cell.cropStage = 0;
                WriteGround(cell);
                if (cell.recordId != -1)
                    Items.SendCmd64(ownerId, i, -1);
                cell.recordId = -1;
                if (GameController.TutorialFlag)
                {
                    TutorialGuide guide = new TutorialGuide();
                    GameController.Guide = guide;
                    guide.NextStepThirdLesson();
                }
            }
            else if (workItemId == -1 && workKind == 1)
            {
                cell.groundCode = groundCodes[4];
                cell.slotFlag = false;
                WriteGround(cell);
                Items.SendCmd65(ownerId, i, 100);
            }
            workItemId = -1;
            workTarget = null;
            workKind = -1;
            if (player != null)
            {
                player.pairMode = 0;
                player.SetState(0);
            }
            RunNextAction();
        }

        public void ResetWork()
        {
            cursor = new SlotEntry();
            workKind = -1;
            workTicks = 0;
            FieldEntity.SelectedItem = -1;
            GuardEntity.SelectedItem = -1;
        }

        // ---- Marking ----

        public void StartMarking(int flag)
        {
            lastMarked = 0;
            LeftCommand = new SoftCommand(FarmTexts.doneText, (sbyte)5);
            RightCommand = null;
            MiddleCommand = null;
            MapCamera.manual = true;
            markMode = true;
            markRun = flag;
        }

        void EndMarking()
        {
            LeftCommand = null;
            markMode = false;
            careMarkMode = false;
            MapCamera.manual = false;
            markedCells.Clear();
            for (int i = 0; i < CellCount(); i++)
            {
                TimedMapItem cell = CellAt(i);
                if (cell != null)
                    cell.markerC = false;
            }
            lastMarked = markRun = -1;
            cellPressed = false;
        }

        // A tap in marking mode on cell c: empty, ripe and withered cells are marked (in care
        // marking only ripe ones), growing cells only in care marking.
        public void MarkCell(int c)
        {
            TimedMapItem cell = CellAt(c);
            if (cell == null)
                return;
            lastMarked = c;
            bool emptyRipeOrDone = cell.recordId == -1 || cell.cropStage >= 5;
            if (emptyRipeOrDone)
            {
                if (careMarkMode && cell.cropStage != 5)
                {
                    GameController.ShowMessage(FarmTexts.careRefusedText);
                    return;
                }
                Mark(cell, c);
                WalkToNextMarked();
                return;
            }
            if (careMarkMode)
            {
                Mark(cell, c);
                WalkToNextMarked();
            }
            else
                GameController.ShowMessage(FarmTexts.growingRefusedText);
        }

        void Mark(TimedMapItem cell, int c)
        {
            if (cell.markerC)
                return;
            cell.markerC = true;
            markedCells.Add(new SlotEntry(cell.tileX, cell.tileY, c));
        }

        public void WalkToNextMarked()
        {
            GameCharacter player = GameSettings.Player;
            if (markedCells.Count() == 0 || markRun == -1 || player == null)
                return;
            SlotEntry first = (SlotEntry)markedCells.Get(0);
            walkingToTap = true;
            World.tapMarker.X = first.X * World.tileSize - World.tileSize;
            World.tapMarker.Y = first.Y * World.tileSize + 12;
            World.tapPoint.X = World.tapMarker.X;
            World.tapPoint.Y = World.tapMarker.Y;
            player.pairMode = -5;
            player.walkModeArg = -1;
            player.targetX = player.x;
            player.targetY = player.y;
            if (GameController.World != null)
                GameController.World.PlanMoveToTarget();
        }

        public void ActOnMarkedCell()
        {
            if (markedCells.Count() == 0)
                return;
            SlotEntry entry = (SlotEntry)markedCells.Get(0);
            TimedMapItem cell = CellAt(entry.Value);
            if (cell != null)
            {
                cell.markerC = false;
                cursor = new SlotEntry(cell.tileX, cell.tileY);
                if (careMarkMode)
                    CareForMarked(cell, entry);
                else if (cell.cropStage == 5 && cell.recordId != -1)
                {
                    HarvestCell();
                    markedCells.Remove(entry);
                    WalkToNextMarked();
                    return;
                }
                else
                {
                    RunOrQueue(new MarkedClearAction(cell));
                    RunOrQueue(new MarkedSeedAction(entry));
                }
            }
            markedCells.Remove(entry);
        }

        void CareForMarked(TimedMapItem cell, SlotEntry entry)
        {
            if (cell.recordId != -1 && cell.cropStage == 5)
            {
                HarvestCell();
                markedCells.Remove(entry);
                WalkToNextMarked();
                return;
            }
            bool queued = false;
            if (cell.recordId != -1 && cell.cropStage < 6)
            {
                if (cell.groundCode == 36)
                {
                    RunOrQueue(new MarkedWaterAction(cell));
                    queued = true;
                }
                if (CellAt(entry.Value) != null)
                {
                    if (cell.markerA)
                        queued |= UseCareItem(cell, entry.Value, 7);
                    if (cell.markerB)
                        queued |= UseCareItem(cell, entry.Value, 3);
                }
                if (cell.percent < 50)
                {
                    IconRef vigour = FirstTemplateOfKind(2);
                    if (vigour != null)
                        Items.SendCmd65(ownerId, entry.Value, vigour.value);
                    else
                        GameController.ShowMessage(FarmTexts.noVigourItemText);
                }
            }
            if (!queued)
            {
                markedCells.Remove(entry);
                WalkToNextMarked();
            }
        }

        static IconRef FirstTemplateOfKind(int kind)
        {
            for (int k = 0; k < items.Count(); k++)
            {
                IconRef template = TemplateOf(items.Get(k) as KeyedEntry);
                if (template != null && TemplateKind(template) == kind)
                    return template;
            }
            return null;
        }

        // ---- Care tour ----

        // Shows the animal's first need (second need flag, first need flag, sickness of a walking
        // animal of group 1, mood under 80) with the command that serves it.
        public bool TourStep(MapEntity animal)
        {
            IUiAction action = null;
            string label = null;
            bool[] needs = animal.States ?? new bool[2];
            if (needs.Length > 1 && needs[1])
            {
                action = new TourSecondNeedAction(animal);
                label = FarmTexts.tourFeedBText;
            }
            else if (needs.Length > 0 && needs[0])
            {
                action = new TourFirstNeedAction(animal);
                label = FarmTexts.tourFeedAText;
            }
            else if (animal is FollowerActor && animal.CollectEnabled)
            {
                action = new TourSickAction(animal);
                label = FarmTexts.tourSickText;
            }
            else if (animal.Progress < 80)
            {
                action = new TourMoodAction(animal);
                label = FarmTexts.tourSadText;
            }
            if (action == null)
                return false;
            World.selectedObject = animal;
            MapCamera.GetInstance().CenterOn(animal.x * ScriptHost.DisplayScale, animal.y * ScriptHost.DisplayScale);
            MapCamera.manual = true;
            MiddleCommand = new SoftCommand(label, action);
            LeftCommand = tourDoneCommand;
            RightCommand = tourNextCommand;
            return true;
        }
    }
}
