using System;
using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // The farm's action and row classes the farm screen's commands build and that are still to
    // come: each action fails naming itself when it runs.
    public class SeedPlantAction : CommandAction
    {
        public SeedPlantAction(int seedIndex, FarmScreen screen) { }
        public override void Run() { throw new NotImplementedException("SeedPlantAction.Run"); }
    }
    public class CellWaterAction : CommandAction
    {
        public CellWaterAction(FarmScreen screen, TimedMapItem cell) { }
        public override void Run() { throw new NotImplementedException("CellWaterAction.Run"); }
    }
    public class CellClearMenuAction : CommandAction
    {
        public CellClearMenuAction(FarmScreen screen, TimedMapItem cell) { }
        public override void Run() { throw new NotImplementedException("CellClearMenuAction.Run"); }
    }
    public class CellAutoWaterAction : CommandAction
    {
        public CellAutoWaterAction() { }
        public override void Run() { throw new NotImplementedException("CellAutoWaterAction.Run"); }
    }
    public class CellClearAction : CommandAction
    {
        public CellClearAction(TimedMapItem cell) { }
        public override void Run() { throw new NotImplementedException("CellClearAction.Run"); }
    }
    public class AnimalFeedAction : CommandAction
    {
        public AnimalFeedAction(IconRef template, TableRecord record, KeyedEntry entry) { }
        public override void Run() { throw new NotImplementedException("AnimalFeedAction.Run"); }
    }
    public class AnimalCareAction : CommandAction
    {
        public AnimalCareAction(IconRef template, KeyedEntry entry) { }
        public override void Run() { throw new NotImplementedException("AnimalCareAction.Run"); }
    }
    public class AnimalItemAction : CommandAction
    {
        public AnimalItemAction(IconRef template, MapEntity animal, short itemId) { }
        public override void Run() { throw new NotImplementedException("AnimalItemAction.Run"); }
    }
    public class HarvestSendAction : CommandAction
    {
        public HarvestSendAction(int cellIndex) { }
        public override void Run() { throw new NotImplementedException("HarvestSendAction.Run"); }
    }
    public class ClearConfirmAction : CommandAction
    {
        public ClearConfirmAction(FarmScreen screen) { }
        public override void Run() { throw new NotImplementedException("ClearConfirmAction.Run"); }
    }
    public class CareItemAction : CommandAction
    {
        public CareItemAction(int cellIndex, IconRef template) { }
        public override void Run() { throw new NotImplementedException("CareItemAction.Run"); }
    }
    public class MarkedSeedAction : CommandAction
    {
        public MarkedSeedAction(SlotEntry entry) { }
        public override void Run() { throw new NotImplementedException("MarkedSeedAction.Run"); }
    }
    public class MarkedClearAction : CommandAction
    {
        public MarkedClearAction(TimedMapItem cell) { }
        public override void Run() { throw new NotImplementedException("MarkedClearAction.Run"); }
    }
    public class MarkedWaterAction : CommandAction
    {
        public MarkedWaterAction(TimedMapItem cell) { }
        public override void Run() { throw new NotImplementedException("MarkedWaterAction.Run"); }
    }
    public class SeedPickAction : CommandAction
    {
        public SeedPickAction(int seedIndex) { }
        public override void Run() { throw new NotImplementedException("SeedPickAction.Run"); }
    }
    public class TourSecondNeedAction : CommandAction
    {
        public TourSecondNeedAction(MapEntity animal) { }
        public override void Run() { throw new NotImplementedException("TourSecondNeedAction.Run"); }
    }
    public class TourFirstNeedAction : CommandAction
    {
        public TourFirstNeedAction(MapEntity animal) { }
        public override void Run() { throw new NotImplementedException("TourFirstNeedAction.Run"); }
    }
    public class TourSickAction : CommandAction
    {
        public TourSickAction(MapEntity animal) { }
        public override void Run() { throw new NotImplementedException("TourSickAction.Run"); }
    }
    public class TourMoodAction : CommandAction
    {
        public TourMoodAction(MapEntity animal) { }
        public override void Run() { throw new NotImplementedException("TourMoodAction.Run"); }
    }
    public class FeedSpotAction : CommandAction
    {
        public FeedSpotAction(sbyte group, KeyedEntry entry) { }
        public override void Run() { throw new NotImplementedException("FeedSpotAction.Run"); }
    }
    public class TroughFeedAction : CommandAction
    {
        public TroughFeedAction(FarmScreen screen, KeyedEntry entry) { }
        public override void Run() { throw new NotImplementedException("TroughFeedAction.Run"); }
    }
    public class SellConfirmAction : CommandAction
    {
        public SellConfirmAction(short id) { }
        public override void Run() { throw new NotImplementedException("SellConfirmAction.Run"); }
    }
    public class ItemTemplateRow : SoftCommand
    {
        public ItemTemplateRow(string label, IUiAction action, IconRef template) : base(label, action) { }
    }
    public class SeedStockRow : SoftCommand
    {
        public SeedStockRow(string label, IUiAction action, KeyedEntry entry) : base(label, action) { }
    }
    public class CellWaterRow : SoftCommand
    {
        public CellWaterRow(string label, IUiAction action) : base(label, action) { }
    }
    public class CellClearRow : SoftCommand
    {
        public CellClearRow(string label, IUiAction action) : base(label, action) { }
    }
    public class CareItemRow : SoftCommand
    {
        public CareItemRow(string label, sbyte id, sbyte subId, UiComponent listener, IconRef template) : base(label, id, subId, listener) { }
    }
    public class AnimalFeedRow : SoftCommand
    {
        public AnimalFeedRow(string label, IUiAction action, IconRef template) : base(label, action) { }
    }
    public class AnimalCareRow : SoftCommand
    {
        public AnimalCareRow(string label, IUiAction action, IconRef template) : base(label, action) { }
    }
    public class AnimalSellRow : SoftCommand
    {
        public AnimalSellRow(string label, UiComponent listener) : base(label, (sbyte)3, listener) { }
    }
    public class SeedPickRow : SoftCommand
    {
        public SeedPickRow(string label, IUiAction action, KeyedEntry entry) : base(label, action) { }
    }
    public class FeedSpotRow : SoftCommand
    {
        public FeedSpotRow(string label, IUiAction action, IconRef template) : base(label, action) { }
    }
}
