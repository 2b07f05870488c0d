using System;
using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Net
{
    // The prize wheel: a half wheel of twelve picture slots centred on the right edge of the
    // screen, drawn over the screen that opened it. Holding the middle soft key charges the power
    // meter (90 to 270); releasing it spins: the server is asked for the outcome (-64), and its
    // answer for the local player sets the wheel turning at the chosen power + 10, losing one a
    // frame until it creeps to a stop on a slot boundary. The rewards (at most three) are then
    // revealed one per half second with particle bursts while their covers come off, and the
    // close command applies them to the local player with floating texts. Another player's
    // outcome arrives as the same message and only shows the floating texts over that figure.
    // One shared instance (GetInstance); main thread only. The pictures and the particle sheet
    // are the controller's shared pictures (LoadSharedImages).
    public class SpinWheelScreen : ScreenBase
    {
        // The pictures in the UI pack (tools/databuilder/GamePictures.h), loaded in this order.
        public const string SlotName = "WheelSlot";
        public const string CoverName = "WheelCover";
        public const string FrameName = "WheelFrame";
        public const string PointerName = "WheelPointer";
        public const string MarkerName = "WheelMarker";
        public const string ParticleSheetName = "WheelParticles";
        // The rewards the wheel has places, flags and covers for.
        public const int RewardCount = 3;
        public const int MinPower = 90;
        public const int MaxPower = 270;
        public const int PowerStep = 3;
        // Particles older than this many frames are removed.
        public const int ParticleLifetime = 20;

        public static GameImage slotImage, coverImage, frameImage, pointerImage, markerImage;
        public static SpriteSheet particleSheet;

        static SpinWheelScreen instance;

        public ScreenBase previousScreen;
        public SlotEntry centre;
        public SoftCommand[] commands = new SoftCommand[3];
        // The outcome of the player's own last spin, at most RewardCount; cleared when applied.
        public ObjectList rewards = new ObjectList();
        public bool[] revealed = new bool[RewardCount];
        public ObjectList particles = new ObjectList();
        public int radius;
        // Twentieths of a degree, 0..7199.
        public int wheelAngle;
        public int slotStep;
        // Twentieths of a degree per frame; 0 when still.
        public int speed;
        public int slotCount;
        public int power;
        public int chosenPower;
        public bool spinning, showingRewards, spinRequested;
        public short target;
        // Tenths of a second (tick count / 100) when the rewards began to show.
        public long revealStart;

        // A spark of a burst: position, speeds, frames lived.
        public class Particle
        {
            public int x, y, speedX, speedY, age;
        }

        public static SpinWheelScreen GetInstance()
        {
            if (instance == null)
                instance = new SpinWheelScreen();
            return instance;
        }

        // Tests start from a new wheel.
        internal static void ResetForTests()
        {
            instance = null;
        }

        public SpinWheelScreen()
        {
            radius = 90 * UiComponent.Unit;
            centre = new SlotEntry();
            centre.X = GameController.ScreenWidth;
            centre.Y = GameController.CenterY;
            slotStep = 30;
            slotCount = 360 / slotStep;
            commands[0] = new SoftCommand(NetTexts.WheelSpinLabel, 0, this);
            commands[1] = new SoftCommand(NetTexts.WheelTurningLabel, 1, this);
            commands[2] = new SoftCommand(GameTexts.BackLabel, 2, this);
            MiddleCommand = commands[0];
            power = MinPower;
        }

        public static void Show(ScreenBase previous, short target)
        {
            SpinWheelScreen wheel = GetInstance();
            wheel.previousScreen = previous;
            wheel.target = target;
            GameController.KeyHeld[5] = false;
            GameController.CurrentScreen = wheel;
        }

        static long Tenths()
        {
            return ArrayUtil.TickCount() / 100;
        }

        // ---- Commands -------------------------------------------------------------------------

        public override void OnListenerCommand(int id, int option)
        {
            if (id == 0)
            {
                spinRequested = true;
                if (power > MinPower)
                    SendSpin();
            }
            else if (id == 2)
            {
                if (previousScreen != null)
                    previousScreen.Show();
                Reset();
            }
        }

        public void SendSpin()
        {
            if (spinning || !spinRequested)
                return;
            chosenPower = power;
            GameRequests.GetInstance().SendCmdM64(target, chosenPower - MinPower);
            GameController.ShowLoading();
        }

        // The server's outcome (-64) for a player: the local player's turns the wheel, another's
        // only shows its rewards over that figure.
        public void OnCmdM64(int playerId, short offset, ObjectList slots)
        {
            if (slots == null)
                slots = new ObjectList();
            if (slots.Count() > RewardCount)
            {
                Debug.LogWarning("The wheel's outcome has " + slots.Count() + " rewards; the wheel shows the first " + RewardCount);
                ObjectList first = new ObjectList();
                for (int i = 0; i < RewardCount; i++)
                    first.Add(slots.Get(i));
                slots = first;
            }
            GameCharacter player = GameSettings.Player;
            if (player != null && playerId == player.id)
            {
                MiddleCommand = commands[1];
                rewards = slots;
                speed = chosenPower + 10;
                spinning = true;
                GameController.HideMessageBox();
                return;
            }
            GameCharacter figure = World.FindCharacterById(playerId);
            if (figure != null)
                ShowRewards(slots, figure, offset + 120);
        }

        // Back to idle; the rewards of the last spin go to the local player (once).
        public void Reset()
        {
            showingRewards = false;
            MiddleCommand = commands[0];
            for (int i = 0; i < RewardCount; i++)
                revealed[i] = false;
            particles.Clear();
            if (GameSettings.Player != null)
                ShowRewards(rewards, GameSettings.Player, 0);
            rewards = new ObjectList();
        }

        public static void ShowRewards(ObjectList rewards, GameCharacter figure, int offset)
        {
            for (int i = 0; i < rewards.Count(); i++)
            {
                WheelSlot reward = (WheelSlot)rewards.Get(i);
                string text = "";
                switch (reward.kind)
                {
                case 1:
                {
                    GameImage picture = ItemPicture(reward.amount);
                    if (picture != null)
                        GameController.FloatingTexts.Add(new FloatingText(figure.x, figure.y - 50, 0, -1, picture, offset));
                    break;
                }
                case 2:
                    text = GameTexts.PlusSign + reward.valueA + GameTexts.FirstUnit;
                    figure.SetBalance(figure.GetBalance() + reward.valueA);
                    offset += 20;
                    break;
                case 3:
                    text = GameTexts.PlusSign + reward.valueB + NetTexts.WheelExperienceUnit;
                    figure.SetExperience(figure.experience + reward.valueB);
                    offset += 20;
                    break;
                case 4:
                    text = GameTexts.PlusSign + reward.valueC + NetTexts.WheelThirdUnit;
                    figure.counters[2] += reward.valueC;
                    offset += 20;
                    break;
                }
                if (text.Length > 0)
                    GameController.AddFloatingLabel(text, figure.x, figure.y - 50, -1, 1, offset);
            }
        }

        // The item's picture frame cut from its image record's image; null when the template,
        // its frame or its image is not known.
        static GameImage ItemPicture(int templateId)
        {
            GameDataCache cache = GameDataCache.GetInstance();
            DataTemplate template = cache.GetRecord(templateId);
            if (template == null)
                return null;
            FrameRegion[] frames = GameDataCache.Frames;
            int frame = template.picture;
            if (frame < 0 || frame >= frames.Length || frames[frame] == null)
                return null;
            FrameRegion rect = frames[frame];
            ImageRecord record = cache.FindImage(rect.imageId);
            if (record == null || record.image == null)
                return null;
            int u = UiComponent.Unit;
            return ScreenMath.ImageRegion(rect.x * u, rect.y * u, rect.width * u, rect.height * u, record.image);
        }

        // ---- Input ----------------------------------------------------------------------------

        public override void ProcessInput()
        {
            if (!showingRewards)
            {
                if (UiComponent.MiddleKeyState == UiComponent.KeyDown)
                {
                    if (power < MaxPower)
                        power += PowerStep;
                }
                else if (power > MinPower)
                    power -= PowerStep;
            }
            base.ProcessInput();
        }

        // ---- Update ---------------------------------------------------------------------------

        public override void Update()
        {
            if (previousScreen != null)
                previousScreen.Update();
            if (speed > 0)
                Turn();
            if (speed == 0 && spinning)
                StartRewards();
            if (MiddleCommand == commands[1] && showingRewards && AllRevealed())
                MiddleCommand = commands[2];
            UpdateParticles();
            if (showingRewards)
                RevealDue();
        }

        void Turn()
        {
            wheelAngle -= speed;
            if (wheelAngle < 0)
                wheelAngle += 7200;
            if (speed >= 10)
                speed--;
            else if ((wheelAngle / 20) % slotStep == 0)
                speed = 0;
            if (GameController.FrameCounter % 8 == 4)
            {
                int a = wheelAngle / 20 + ScreenMath.Random(slotCount) * slotStep;
                if (a > 360)
                    a -= 360;
                int x, y;
                WheelPoint(a, radius, out x, out y);
                Burst(x, y);
            }
        }

        // Every reward present is revealed (all three, or fewer when the outcome had fewer).
        bool AllRevealed()
        {
            int n = Math.Min(rewards.Count(), RewardCount);
            for (int i = 0; i < n; i++)
                if (!revealed[i])
                    return false;
            return true;
        }

        void RevealDue()
        {
            long since = Tenths() - revealStart;
            int n = Math.Min(rewards.Count(), RewardCount);
            for (int i = 0; i < n; i++)
            {
                if (revealed[i] || since <= 5 * (i + 1))
                    continue;
                revealed[i] = true;
                WheelSlot reward = (WheelSlot)rewards.Get(i);
                Burst(reward.x, reward.y);
            }
        }

        public void StartRewards()
        {
            spinning = false;
            showingRewards = true;
            spinRequested = false;
            revealStart = Tenths();
            int n = Math.Min(rewards.Count(), RewardCount);
            for (int i = 0; i < n; i++)
            {
                WheelSlot reward = (WheelSlot)rewards.Get(i);
                WheelPoint(150 + 30 * i, radius, out reward.x, out reward.y);
            }
        }

        void UpdateParticles()
        {
            for (int i = particles.Count() - 1; i >= 0; i--)
            {
                Particle p = (Particle)particles.Get(i);
                p.x += p.speedX;
                if (p.speedX < -1 || p.speedX > 1)
                    p.speedX -= p.speedX / Math.Abs(p.speedX);
                p.y += p.speedY;
                p.speedY++;
                p.age++;
                if (p.age > ParticleLifetime)
                    particles.RemoveAt(i);
            }
        }

        void Burst(int x, int y)
        {
            for (int i = 0; i < 10; i++)
            {
                Particle p = new Particle();
                p.x = x;
                p.y = y;
                int sideways = ScreenMath.Random(80) / 10;
                p.speedX = i % 2 == 1 ? sideways : -sideways;
                p.speedY = -(ScreenMath.Random(70) / 10);
                particles.Add(p);
            }
        }

        // The point at angle degrees on a circle of r about the centre (y grows downwards).
        public void WheelPoint(int degrees, int r, out int x, out int y)
        {
            int a = ScreenMath.NormalizeAngle(degrees);
            x = centre.X + ((r * ScreenMath.CosTable(a)) >> 10);
            y = centre.Y + ((-(r * ScreenMath.SinTable(a))) >> 10);
        }

        // ---- Paint ----------------------------------------------------------------------------

        // The angle of slot i, wrapped as the wheel draws it; slots of 82..278 degrees (the left
        // half) are drawn.
        int SlotAngle(int i)
        {
            int n = wheelAngle / 20 + slotStep * i;
            if (n > 360)
                n -= 360;
            return n;
        }

        public override void Paint(DrawSurface surface)
        {
            if (previousScreen != null)
                previousScreen.PaintContent(surface);
            GameController.BeginScreenDraw(surface);
            const int anchor = DrawSurface.HCenter | DrawSurface.VCenter;
            int x, y;
            for (int i = 0; i < slotCount; i++)
            {
                int n = SlotAngle(i);
                if (n < 82 || n > 278 || slotImage == null)
                    continue;
                WheelPoint(n, radius, out x, out y);
                surface.DrawImage(slotImage, x, y, anchor);
            }
            if (showingRewards)
                PaintRewards(surface);
            long since = Tenths() - revealStart;
            int uncovered = 0;
            for (int i = 0; i < slotCount; i++)
            {
                int n = SlotAngle(i);
                if (n < 82 || n > 278)
                    continue;
                WheelPoint(n, radius, out x, out y);
                bool covered = true;
                if (showingRewards && n >= 150 && n <= 210)
                {
                    // The covers of the reward slots come off in drawing order, in step with
                    // the reveals: the j-th loses its cover once reward j is due. They stay on
                    // in the first tenth of a second too, so no reward shows before its turn.
                    covered = since <= 5 * (uncovered + 1);
                    if (!covered)
                        uncovered++;
                }
                if (covered && coverImage != null)
                    surface.DrawImage(coverImage, x, y, anchor);
                if (frameImage != null)
                    surface.DrawImage(frameImage, x, y, anchor);
            }
            if (pointerImage != null)
                surface.DrawImage(pointerImage, centre.X - pointerImage.width / 2, centre.Y, anchor);
            if (markerImage != null)
            {
                WheelPoint(power, radius / 2, out x, out y);
                surface.DrawImage(markerImage, x, y, anchor);
            }
            if ((showingRewards || speed > 0) && particleSheet != null)
                foreach (object item in ParticleItems())
                {
                    Particle p = (Particle)item;
                    particleSheet.DrawFrame(p.age / 5, p.x, p.y, 0, anchor, surface);
                }
            base.Paint(surface);
        }

        object[] ParticleItems()
        {
            object[] items = new object[particles.Count()];
            for (int i = 0; i < items.Length; i++)
                items[i] = particles.Get(i);
            return items;
        }

        void PaintRewards(DrawSurface surface)
        {
            UiFont font = GameController.Font1;
            int n = Math.Min(rewards.Count(), RewardCount);
            for (int i = 0; i < n; i++)
            {
                if (!revealed[i])
                    continue;
                WheelSlot reward = (WheelSlot)rewards.Get(i);
                string text = null;
                switch (reward.kind)
                {
                case 1:
                {
                    DataTemplate template = GameDataCache.GetInstance().GetRecord(reward.amount);
                    if (template != null)
                        template.Paint(surface, 0, reward.x, reward.y, 0, 0);
                    text = reward.label;
                    break;
                }
                case 2: text = reward.valueA + GameTexts.FirstUnit; break;
                case 3: text = reward.valueB + NetTexts.WheelExperienceUnit; break;
                case 4: text = reward.valueC + NetTexts.WheelThirdUnit; break;
                }
                // Right-aligned (the font's align 1), ending a third of the radius left of the
                // reward, on its middle.
                if (text != null && font != null)
                    font.DrawString(surface, text, reward.x - radius / 3, reward.y - font.LineHeight() / 2, TextAlign.Right);
            }
        }
    }
}
