namespace Game.Foundation
{
    // The game's labelled command behind every soft key, menu entry and list row. Choosing it
    // runs its action, else calls its listener with its two ids, else hands its id to whoever
    // has the input (the modal dialog, else the current screen).
    public class SoftCommand
    {
        public string Label;
        public IUiAction Action;
        // A screen or dialog; receives OnListenerCommand(Id, Id2).
        public UiComponent Listener;
        public sbyte Id;
        public sbyte Id2;
        // Icon or state numbers of the menus that show the command; -1 when unset.
        public int OptionA = -1;
        public int OptionB = -1;

        public SoftCommand() { }

        public SoftCommand(string label, IUiAction action)
        {
            Label = label;
            Action = action;
        }

        public SoftCommand(string label, sbyte id)
        {
            Label = label;
            Id = id;
        }

        public SoftCommand(string label, sbyte id, UiComponent listener)
        {
            Label = label;
            Id = id;
            Listener = listener;
        }

        public SoftCommand(string label, sbyte id, sbyte id2, UiComponent listener)
        {
            Label = label;
            Id = id;
            Listener = listener;
            Id2 = id2;
        }

        public SoftCommand(string label, sbyte id, int optionA, int optionB)
        {
            Label = label;
            Id = id;
            OptionA = optionA;
            OptionB = optionB;
        }

        public SoftCommand(string label, IUiAction action, int optionA, int optionB)
        {
            Label = label;
            Action = action;
            OptionA = optionA;
            OptionB = optionB;
        }

        public static SoftCommand CreateWithId(string label, sbyte id) { return new SoftCommand(label, id); }
        public static SoftCommand CreateWithListener(string label, sbyte id, UiComponent listener) { return new SoftCommand(label, id, listener); }
        public static SoftCommand CreateWithOptions(string label, sbyte id, int optionA, int optionB) { return new SoftCommand(label, id, optionA, optionB); }

        // Draws the entry's icon centred on (x, y); the menus' subclasses draw one.
        public virtual void DrawIcon(DrawSurface surface, int x, int y) { }

        // Kept empty: no command overrides it.
        public virtual void Unused() { }

        // As an entry of the shared grid screen: draws itself into its cell, whose top-left is
        // (x, y) relative to the grid, and, once a frame while the screen wants description lines,
        // its update (the selected entry refills the screen's lines). Both do nothing here.
        public virtual void Paint(DrawSurface surface, int x, int y) { }
        public virtual void Update() { }

        public void Execute()
        {
            if (Action != null)
                Action.Run();
            else if (Listener != null)
                Listener.OnListenerCommand(Id, Id2);
            else if (GameController.ActiveDialog != null)
                GameController.ActiveDialog.OnCommand(Id);
            else if (GameController.CurrentScreen != null)
                GameController.CurrentScreen.OnCommand(Id);
        }
    }
}
