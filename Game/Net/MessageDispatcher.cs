using System;
using System.Threading;
using Game.Areas;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Net
{
    // The listener of the game's connection: every message the server sends after the key
    // reaches HandleMessage on the main thread, one per frame (NetTransport.ProcessQueuedMessage
    // from the game behaviour's update). It reads the body field by field in the command's order
    // and hands the values to their owner: the response applier (notices, prompts, the login),
    // the screens, the world, the areas, the player character and the data cache. What its table
    // does not finish goes to the installed second-level handler; without one, -5 and -4 have a
    // built-in last resort and everything else is dropped.
    //
    // Failures: a body that ends before a 16- or 32-bit field (or a text's length) fails the read;
    // the failure is logged, values applied before it stay applied, and the message still goes
    // on to the second-level handler with its reader where the failure left it. Single bytes
    // past the end read 0.
    public class MessageDispatcher : NetListener
    {
        static MessageDispatcher instance;

        public readonly ResponseApplier Applier;
        // The installed second-level handler, or null. The handlers' own Install operations set it.
        public ISubHandler SubHandler;

        MessageDispatcher()
        {
            Applier = new ResponseApplier(this);
        }

        public static MessageDispatcher GetInstance()
        {
            if (instance == null)
                instance = new MessageDispatcher();
            return instance;
        }

        // Tests start every case from a new dispatcher and applier.
        internal static void ResetForTests()
        {
            instance = null;
            ResponseApplier.resumedOffline = 0;
            ResponseApplier.linkOffered = 0;
        }

        // ---- NetListener ----

        public void OnMessage(NetMessage message)
        {
            HandleMessage(message);
        }

        public void OnConnectFailed()
        {
            Applier.OnConnectFailed();
        }

        public void OnConnectionLost()
        {
            Applier.OnConnectionLost();
        }

        public void OnConnected()
        {
            Applier.OnConnected();
        }

        // ---- The three steps ----

        public void HandleMessage(NetMessage message)
        {
            if (message == null)
                return;
            try
            {
                if (ReadCommand(message))
                    return;
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            try
            {
                ISubHandler handler = SubHandler;
                if (handler != null)
                {
                    handler.Handle(message);
                    return;
                }
                if (message.Command == -5)
                    Applier.ShowNotice(message.GetReader().ReadString());
                else if (message.Command == -4)
                    ReadPlayerRecord(message.GetReader());
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // Step 1, the command table: true when the message is finished, false when it goes on to
        // the second-level handler (codes outside the table, -54 and 50 after their own work).
        bool ReadCommand(NetMessage message)
        {
            ByteReader r = message.GetReader();
            switch (message.Command)
            {
            case -98:
            {
                short key = r.ReadShort();
                sbyte[] bytes = ReadBytes(r, r.ReadShort());
                GameDataCache.GetInstance().StorePicture(KeyText(key), ToImage(bytes));
                return true;
            }
            case -97:
                GameDataCache.GetInstance().StoreLargeTemplate(ReadRest(r));
                return true;
            case -96:
                GameController.HideMessageBox();
                GameScreen.GetInstance().SendPlayerPosition();
                HubScreen.GetInstance().Show();
                HubScreen.GetInstance().PendingObject = null;
                return true;
            case -94:
            {
                // A custom map: its id and sheet image (its graphics layer came before); then the
                // transition into the overlay presentation.
                sbyte id = r.ReadByte();
                GameController.World.OnCustomMap(id, ReadRest(r));
                PanelScreen panel = PanelScreen.GetInstance();
                panel.Show();
                panel.frameCount = 0;
                return true;
            }
            case -93:
                ReadAreaEntry(r);
                return true;
            case -92:
                ReadAssetSet(r);
                return true;
            case -89:
            {
                bool flag = r.ReadBool();
                GameScreenAlt.GetInstance().OnTransferAnswer(flag, r.ReadString());
                return true;
            }
            case -88:
                GameScreenAlt.GetInstance().OpenTransferKeyboard();
                return true;
            case -87:
            {
                ObjectList first = ReadItemEntries(r, r.ReadShort());
                int value = r.ReadInt();
                sbyte b = r.ReadByte();
                ObjectList second = ReadItemEntries(r, r.ReadShort());
                GameScreenAlt.GetInstance().OpenTransferLists(first, second, value, b);
                return true;
            }
            case -85:
            {
                int id = r.ReadInt();
                int n = r.ReadByte();
                ObjectList marks = new ObjectList();
                for (int i = 0; i < n; i++)
                {
                    MarkEntry mark = new MarkEntry();
                    mark.kind = r.ReadByte();
                    mark.x = r.ReadShort();
                    mark.y = r.ReadShort();
                    marks.Add(mark);
                }
                GameScreen.GetInstance().OnCmdM85(id, marks);
                return true;
            }
            case -84:
                ReadSprite(r);
                return true;
            case -83:
            {
                int n = r.ReadByte();
                ObjectList entries = new ObjectList();
                for (int i = 0; i < n; i++)
                {
                    MenuEntry entry = new MenuEntry();
                    entry.secondNumber = r.ReadShort();
                    entry.label = r.ReadString();
                    entry.number = r.ReadShort();
                    entry.enabled = 1;
                    entry.selectable = 1;
                    entries.Add(entry);
                }
                GameScreen.GetInstance().OnCmdM83(entries);
                return true;
            }
            case -82:
            {
                int a = r.ReadInt();
                GameScreen.GetInstance().OnCmdM82(a, r.ReadShort());
                return true;
            }
            case -81:
                ReadCachedPage(r);
                return true;
            case -80:
            {
                short key = r.ReadShort();
                sbyte[] bytes = ReadBytes(r, r.ReadShort());
                GameDataCache.GetInstance().StoreIcon(KeyText(key), ToImage(bytes));
                return true;
            }
            case -78:
                ReadChoiceList(r);
                return true;
            case -77:
            {
                int a = r.ReadInt();
                sbyte b = r.ReadByte();
                string text = r.ReadString();
                string[] texts = ReadTexts(r, r.ReadByte());
                GameScreen.GetInstance().OnCmdM77(a, b, text, texts);
                return true;
            }
            case -70:
            {
                int a = r.ReadInt();
                GameScreen.GetInstance().OnCmdM70(a, r.ReadByte());
                return true;
            }
            case -64:
                ReadWheel(r);
                return true;
            case -63:
                World.OnMapEffect(r.ReadByte());
                return true;
            case -60:
            {
                int a = r.ReadInt();
                sbyte b = r.ReadByte();
                string title = r.ReadString();
                Applier.ApplyListPrompt(a, b, title, r.ReadByte());
                return true;
            }
            case -59:
            {
                int a = r.ReadInt();
                sbyte b = r.ReadByte();
                int n = r.ReadByte();
                string[] texts = ReadTexts(r, n);
                short[] numbers = new short[Math.Max(n, 0)];
                if (r.Available() > 0)
                    for (int i = 0; i < numbers.Length; i++)
                        numbers[i] = r.ReadShort();
                Applier.ApplyChoiceMenu(a, b, texts, numbers);
                return true;
            }
            case -58:
                ReadDialogPanel(r);
                return true;
            case -54:
            {
                string text = r.ReadString();
                string smsText = r.ReadString();
                string recipient = r.ReadString();
                DebugLog.LogValue(text + NetTexts.SmsPromptSeparator + smsText + NetTexts.SmsPromptSeparator + recipient);
                Applier.ApplySmsPrompt(text, smsText, recipient);
                return false;
            }
            case -53:
            {
                sbyte done = r.ReadByte();
                Applier.ApplyResult(done, r.ReadString());
                return true;
            }
            case -52:
            {
                string text = r.ReadString();
                r.ReadInt();
                LoginScreen.GetInstance().OnCmdM52(text);
                return true;
            }
            case -51:
            case -50:
                return true;
            case -49:
            {
                sbyte b = r.ReadByte();
                string title = r.ReadString();
                short[] numbers = ReadShortsOrNull(r, r.ReadShort());
                GameScreen.GetInstance().ShowChoiceList(0, b, title, numbers, -1, null, null);
                return true;
            }
            case -48:
            {
                int a = r.ReadInt();
                GameScreen.GetInstance().OnCmdM48(a, r.ReadShort());
                return true;
            }
            case -47:
                GameScreen.GetInstance().OnCmdM47(ReadItemEntries(r, r.ReadShort()));
                return true;
            case -42:
                ReadCatalogue(r);
                return true;
            case -38:
            {
                short a = r.ReadShort();
                int b = a != -1 ? r.ReadInt() : 0;
                GameScreen.GetInstance().OnCmdM38(a, b);
                return true;
            }
            case -36:
            {
                int a = r.ReadInt();
                GameScreen.GetInstance().OnCmdM36(a, r.ReadShort());
                return true;
            }
            case -35:
                AppearanceScreen.GetInstance().OnSaved(r.ReadBool());
                return true;
            case -33:
            {
                int amount = r.ReadInt();
                Applier.ApplyReward(amount, r.ReadByte());
                return true;
            }
            case -30:
            {
                string body = r.ReadString();
                bool send = r.ReadBool();
                string prefix = r.ReadString();
                Applier.ApplySmsOrder(body, send, prefix, r.ReadString());
                return true;
            }
            case -24:
            {
                short a = r.ReadShort();
                int b = 0;
                sbyte c = 0;
                if (a != -1)
                {
                    b = r.ReadInt();
                    c = r.ReadByte();
                }
                GameScreen.GetInstance().OnCmdM24(a, b, c, r.ReadString());
                return true;
            }
            case -23:
            {
                ObjectList rows = new ObjectList();
                while (r.Available() > 0)
                {
                    TextRow row = new TextRow();
                    row.first = r.ReadString();
                    row.second = r.ReadString();
                    row.third = r.ReadString();
                    rows.Add(row);
                }
                Applier.ApplyTextList(rows);
                return true;
            }
            case -22:
            {
                int id = r.ReadInt();
                SevenByteRecord block = new SevenByteRecord();
                block.b6 = r.ReadByte();
                block.b5 = r.ReadByte();
                block.b0 = r.ReadByte();
                block.b1 = r.ReadByte();
                block.b4 = r.ReadByte();
                block.b2 = r.ReadByte();
                block.b3 = r.ReadByte();
                GameScreen.GetInstance().OnCmdM22(id, block);
                return true;
            }
            case -21:
            {
                GameCharacter character = ReadSender(r);
                GameScreen.GetInstance().OnCmdM21(character, r.ReadString());
                return true;
            }
            case -19:
            {
                GameCharacter character = ReadSender(r);
                bool flag = r.ReadBool();
                GameScreen.GetInstance().OnCmdM19(character, flag, r.ReadString());
                return true;
            }
            case -10:
            {
                string text = r.ReadString();
                bool logout = r.Available() > 0 && r.ReadBool();
                Applier.ApplyInfo(text, logout);
                return true;
            }
            case -9:
                Applier.ShowText(r.ReadString());
                return true;
            case -8:
                Applier.ApplyStatusText(r.ReadString());
                return true;
            case -7:
            {
                string text = r.ReadString();
                Applier.ApplyLinkOffer(text, r.ReadString());
                return true;
            }
            case -6:
            {
                int a = r.ReadInt();
                string b = r.ReadString();
                Applier.ApplyOptionPrompt(a, b, r.ReadString());
                return true;
            }
            case -1:
                Applier.ApplyState(r.ReadByte());
                return true;
            case 34:
                ReadProfile(r);
                return true;
            case 50:
                ReadMapEntry(message);
                return false;
            case 89:
                if (r.ReadByte() == 0)
                {
                    sbyte b = r.ReadByte();
                    short c = r.ReadShort();
                    int d = r.ReadInt();
                    int e = r.ReadInt();
                    short f = r.ReadShort();
                    short g = r.ReadShort();
                    GameScreen.GetInstance().OnCmd89Add(b, e, c, d, f, g);
                }
                else
                {
                    int a = r.ReadInt();
                    GameScreen.GetInstance().OnCmd89Remove(a, r.ReadInt());
                }
                return true;
            default:
                return false;
            }
        }

        // ---- Field helpers ----

        // A table key: the empty text and the number's decimal text.
        static string KeyText(int number)
        {
            return "" + number;
        }

        // n raw bytes (0 past the end); a negative count is a damaged body.
        static sbyte[] ReadBytes(ByteReader r, int n)
        {
            if (n < 0)
                throw new FormatException("Negative byte count " + n);
            sbyte[] bytes = new sbyte[n];
            r.ReadInto(bytes);
            return bytes;
        }

        // A 32-bit count of raw bytes: more than the body still holds is a damaged body (the
        // bytes past the end would all read 0), refused before anything is allocated for it.
        static sbyte[] ReadBytesOfInt(ByteReader r, int n)
        {
            if (n > r.Available())
                throw new FormatException("A count of " + n + " bytes where the body holds " + Math.Max(r.Available(), 0));
            return ReadBytes(r, n);
        }

        // Every byte that remains.
        static sbyte[] ReadRest(ByteReader r)
        {
            return ReadBytes(r, Math.Max(r.Available(), 0));
        }

        static GameImage ToImage(sbyte[] bytes)
        {
            return ScreenMath.ImageFromBytes(ByteConvert.ToUnsignedBytes(bytes));
        }

        static string[] ReadTexts(ByteReader r, int n)
        {
            string[] texts = new string[Math.Max(n, 0)];
            for (int i = 0; i < texts.Length; i++)
                texts[i] = r.ReadString();
            return texts;
        }

        // n 16-bit values; null for a count of 0 or less.
        static short[] ReadShortsOrNull(ByteReader r, int n)
        {
            if (n <= 0)
                return null;
            short[] values = new short[n];
            for (int i = 0; i < n; i++)
                values[i] = r.ReadShort();
            return values;
        }

        // n entries of i16 itemId, i8 count, str name.
        static ObjectList ReadItemEntries(ByteReader r, int n)
        {
            ObjectList entries = new ObjectList();
            for (int i = 0; i < n; i++)
            {
                ItemEntry entry = new ItemEntry();
                entry.itemId = r.ReadShort();
                entry.count = r.ReadByte();
                entry.name = r.ReadString();
                entries.Add(entry);
            }
            return entries;
        }

        // -21 and -19: i32 id and str name, set directly (no SetName).
        static GameCharacter ReadSender(ByteReader r)
        {
            GameCharacter character = new GameCharacter();
            character.id = r.ReadInt();
            character.name = r.ReadString();
            return character;
        }

        // ---- Commands with bodies of their own ----

        static void ReadAreaEntry(ByteReader r)
        {
            sbyte b1 = r.ReadByte();
            sbyte b2 = r.ReadByte();
            r.ReadShort();
            sbyte b3 = r.ReadByte();
            sbyte[] mapBytes = ReadBytes(r, r.ReadShort());
            int n = r.ReadByte();
            short[] numbers = ReadShortsOrNull(r, n);
            short imageLength = r.ReadShort();
            GameImage image = imageLength > 0 ? ToImage(ReadBytes(r, imageLength)) : null;
            ObjectList spots = null, markers = null;
            if (r.ReadShort() > 0)
            {
                spots = new ObjectList();
                int k = r.ReadByte();
                for (int i = 0; i < k; i++)
                {
                    SpotEntry spot = new SpotEntry();
                    spot.a = r.ReadByte();
                    spot.b = r.ReadShort();
                    spot.c = r.ReadByte();
                    spot.d = r.ReadShort();
                    spot.e = r.ReadShort();
                    int m = r.ReadByte();
                    for (int j = 0; j < m; j++)
                    {
                        SlotEntry slot = new SlotEntry();
                        slot.X = r.ReadByte();
                        slot.Y = r.ReadByte();
                        spot.slots.Add(slot);
                    }
                    spots.Add(spot);
                }
                markers = new ObjectList();
                int count = r.ReadByte();
                for (int i = 0; i < count; i++)
                {
                    MapMarker marker = new MapMarker();
                    marker.visible = true;
                    marker.a = r.ReadByte();
                    marker.kind = r.ReadByte();
                    marker.x = r.ReadByte();
                    marker.y = r.ReadByte();
                    marker.active = 1;
                    markers.Add(marker);
                }
            }
            GameScreen.GetInstance().OnEnterArea(mapBytes, b1, b2, b3, image, numbers, spots, markers);
        }

        static void ReadAssetSet(ByteReader r)
        {
            sbyte b = r.ReadByte();
            sbyte[] imageBytes = ReadBytesOfInt(r, r.ReadInt());
            int m = r.ReadInt();
            sbyte b2 = r.ReadByte();
            sbyte[] bytes = ReadBytesOfInt(r, m);
            ObjectList entries = new ObjectList();
            int k = r.ReadByte();
            for (int i = 0; i < k; i++)
            {
                LoadEntry entry = new LoadEntry();
                entry.kind = r.ReadByte();
                entry.number = r.ReadShort();
                entry.name = r.ReadString();
                entry.a = r.ReadByte();
                entry.b = r.ReadByte();
                entries.Add(entry);
            }
            AssetLoadingScreen.busy = 0;
            AssetLoadingScreen.pending = 1;
            int frameSize = 16 * UiComponent.Unit;
            GameImage image = ToImage(imageBytes);
            if (image == null)
                throw new FormatException("The asset set's picture is no image");
            SpriteSheet sheet = new SpriteSheet(image, frameSize, frameSize);
            SoftCommand command = new SoftCommand(NetTexts.ReloadLabel, new ReloadAction(b));
            AssetLoadingScreen loading = AssetLoadingScreen.GetInstance();
            loading.Prepare(sheet, bytes, entries, b2, frameSize, command);
            loading.Start(GameScreen.returnTarget);
            World.mapId = -1;
            World.nextMapCode = -108;
            World.nextArea = -1;
        }

        void ReadSprite(ByteReader r)
        {
            sbyte definitionFollows = r.ReadByte();
            short id = r.ReadByte();
            if (id == 2 || id == 5)
                return;
            if (definitionFollows != 0)
            {
                SpriteDefinition definition = new SpriteDefinition();
                definition.id = id;
                definition.image = ToImage(ReadBytes(r, r.ReadShort()));
                definition.frames = new FrameRegion[Math.Max((int)r.ReadByte(), 0)];
                for (int i = 0; i < definition.frames.Length; i++)
                {
                    FrameRegion frame = new FrameRegion();
                    frame.id = r.ReadByte();
                    frame.x = r.ReadByte();
                    frame.y = r.ReadByte();
                    frame.width = r.ReadByte();
                    frame.height = r.ReadByte();
                    definition.frames[i] = frame;
                }
                definition.sequences = new SpriteSequence[Math.Max((int)r.ReadByte(), 0)];
                for (int i = 0; i < definition.sequences.Length; i++)
                {
                    int k = Math.Max((int)r.ReadByte(), 0);
                    SpriteSequence sequence = new SpriteSequence();
                    sequence.offsetsA = new short[k];
                    sequence.offsetsB = new short[k];
                    sequence.frameIndexes = new sbyte[k];
                    for (int j = 0; j < k; j++)
                    {
                        sequence.offsetsA[j] = r.ReadByte();
                        sequence.offsetsB[j] = r.ReadByte();
                        sequence.frameIndexes[j] = r.ReadByte();
                    }
                    definition.sequences[i] = sequence;
                }
                definition.flags = new sbyte[Math.Max((int)r.ReadByte(), 0)];
                for (int i = 0; i < definition.flags.Length; i++)
                    definition.flags[i] = r.ReadByte();
                GameDataCache.GetInstance().AddSpriteDefinition(definition);
                return;
            }
            if (GameDataCache.GetInstance().FindRecordE(id) == null)
                MapRequests.GetInstance().SendCmdM84(id);
            PlacedSprite placement = new PlacedSprite();
            placement.definitionId = id;
            placement.mode = r.ReadByte();
            placement.value = placement.valueCopy = r.ReadByte();
            placement.shortA = r.ReadShort();
            placement.kind = r.ReadByte();
            if (placement.kind == 1)
            {
                placement.extra = r.ReadShort();
            }
            else if (placement.kind == 2)
            {
                int n = Math.Max((int)r.ReadByte(), 0);
                placement.framesA = new short[n];
                placement.framesB = new short[n];
                for (int i = 0; i < n; i++)
                {
                    placement.framesA[i] = r.ReadShort();
                    placement.framesB[i] = r.ReadShort();
                }
            }
            if (placement.mode == 0)
            {
                placement.number = r.ReadInt();
            }
            else
            {
                placement.posA = r.ReadShort();
                placement.posB = r.ReadShort();
            }
            GameScreen.GetInstance().OnPlaceSprite(placement);
        }

        // A list record under its key (the rest of the body): the scroll list screen caches page
        // keys and the own list's key and shows the list.
        static void ReadCachedPage(ByteReader r)
        {
            string key = r.ReadString();
            sbyte[] data = ReadRest(r);
            ScrollListScreen.ReceiveList(key, data);
        }

        static void ReadChoiceList(ByteReader r)
        {
            sbyte mode = r.ReadByte();
            int value = r.ReadInt();
            sbyte b = r.ReadByte();
            string title = r.ReadString();
            short n = r.ReadShort();
            if (n <= 0)
                return;
            short[] numbers = new short[n];
            string[] texts = new string[n];
            string[] secondTexts = mode == 1 ? new string[n] : null;
            for (int i = 0; i < n; i++)
            {
                numbers[i] = r.ReadShort();
                texts[i] = r.ReadString();
                if (mode == 1)
                    secondTexts[i] = r.ReadString();
            }
            GameScreen.GetInstance().ShowChoiceList(mode, b, title, numbers, value, texts, secondTexts);
        }

        static void ReadWheel(ByteReader r)
        {
            int value = r.ReadInt();
            short amount = r.ReadShort();
            int n = r.ReadByte();
            ObjectList slots = new ObjectList();
            for (int i = 0; i < n; i++)
            {
                WheelSlot slot = new WheelSlot();
                slot.kind = r.ReadByte();
                switch (slot.kind)
                {
                case 1:
                {
                    slot.amount = r.ReadShort();
                    sbyte c = r.ReadByte();
                    slot.label = NetTexts.WheelOpen + (c == -1 ? NetTexts.WheelAny : c + NetTexts.Separator + NetTexts.WheelUnit) + NetTexts.WheelClose;
                    break;
                }
                case 2: slot.valueA = r.ReadInt(); break;
                case 3: slot.valueB = r.ReadInt(); break;
                case 4: slot.valueC = r.ReadInt(); break;
                }
                slots.Add(slot);
            }
            SpinWheelScreen.GetInstance().OnCmdM64(value, amount, slots);
        }

        static void ReadDialogPanel(ByteReader r)
        {
            int n = r.ReadByte();
            ObjectTable images = new ObjectTable();
            for (int i = 0; i < n; i++)
            {
                short key = r.ReadShort();
                images.Put(KeyText(key), ToImage(ReadBytes(r, r.ReadShort())));
            }
            string title = r.ReadString();
            string text = r.ReadString();
            sbyte flag = r.Available() > 0 ? r.ReadByte() : (sbyte)0;
            DialogPanel.Instance = null;
            DialogPanel panel = DialogPanel.GetInstance();
            panel.Open(images, title, text, flag);
            GameController.OverlayPanel = panel;
        }

        static void ReadCatalogue(ByteReader r)
        {
            int n = r.ReadByte();
            ObjectList entries = new ObjectList();
            for (int i = 0; i < n; i++)
            {
                CatalogEntry entry = new CatalogEntry();
                entry.id = r.ReadShort();
                entry.t0 = r.ReadString();
                entry.t1 = r.ReadString();
                entry.t2 = r.ReadString();
                entry.t3 = r.ReadString();
                entry.t4 = r.ReadString();
                int m = r.ReadByte();
                for (int j = 0; j < m; j++)
                {
                    SlotEntry slot = new SlotEntry();
                    slot.Value = r.ReadByte();
                    slot.X = r.ReadByte();
                    slot.Y = r.ReadByte();
                    entry.slots.Add(slot);
                }
                entries.Add(entry);
            }
            for (int i = 0; i < entries.Count(); i++)
                ((CatalogEntry)entries.Get(i)).flag = r.ReadByte();
            GameDataCache.GetInstance().SetReceivedList(entries);
        }

        // 34: a player's profile as one message text; identifier -1 shows nothing.
        static void ReadProfile(ByteReader r)
        {
            int id = r.ReadInt();
            if (id == -1)
                return;
            string name = r.ReadString();
            int a = r.ReadInt();
            r.ReadShort();
            int experience = r.ReadInt();
            int[] values = { r.ReadInt(), r.ReadInt(), r.ReadInt(), r.ReadInt() };
            GameCharacter figure = new GameCharacter();
            figure.SetExperience(experience);
            string[] labels = { NetTexts.ProfileB, NetTexts.ProfileC, NetTexts.ProfileD, NetTexts.ProfileE };
            string text = NetTexts.ProfileName + NetTexts.ProfileSeparator + name + NetTexts.ProfileLineSeparator +
                          NetTexts.ProfileValueA + NetTexts.ProfileSeparator + a + NetTexts.ProfileLineSeparator +
                          figure.level + NetTexts.ProfileLineSeparator + figure.levelPercent + NetTexts.ProfileLineSeparator;
            for (int i = 0; i < values.Length; i++)
            {
                if (i > 0)
                    text += NetTexts.ProfileLineSeparator;
                text += labels[i] + NetTexts.ProfileSeparator + values[i];
            }
            GameController.ShowMessage(text);
        }

        // 50: read only while one of the three in-game handlers is installed (exact classes);
        // the message then goes on to the handler installed at the end.
        void ReadMapEntry(NetMessage message)
        {
            ISubHandler handler = SubHandler;
            if (handler == null)
                return;
            Type type = handler.GetType();
            if (type != typeof(ItemMessageHandler) && type != typeof(GameScreenMessageHandler) && type != typeof(ScreenAltMessageHandler))
                return;
            ByteReader r = message.GetReader();
            sbyte b1 = r.ReadByte();
            sbyte b2 = r.ReadByte();
            short x = 0, y = 0;
            ObjectList characters;
            if (b2 != -1 && b2 != -2)
            {
                x = r.ReadShort();
                y = r.ReadShort();
                characters = ParseCharacterList(message);
            }
            else
            {
                characters = new ObjectList();
            }
            GameScreen.GetInstance().OnEnterMap(b1, b2, x, y, characters);
            if (World.mapId == 21)
            {
                GameController.TransitionState = 0;
                ScreenAltMessageHandler.Install();
                MapRequests.GetInstance().SendCmdM67(0);
                GameController.ShowLoading();
            }
        }

        // A character's record as the map entry and a join send it: identifier, name, worn items,
        // position and badge frame.
        public static GameCharacter ReadCharacterRecord(ByteReader r)
        {
            GameCharacter character = new GameCharacter();
            character.id = r.ReadInt();
            character.SetName(r.ReadString());
            int k = r.ReadByte();
            for (int i = 0; i < k; i++)
            {
                ItemEntry item = new ItemEntry();
                item.itemId = r.ReadShort();
                character.AddItem(item);
            }
            character.x = r.ReadShort();
            character.y = r.ReadShort();
            character.badgeFrame = r.ReadByte();
            return character;
        }

        // The characters of a map, then its objects (AreaObjectRecord) in the same list; any
        // failure while reading gives a new empty list.
        public ObjectList ParseCharacterList(NetMessage message)
        {
            try
            {
                ByteReader r = message.GetReader();
                ObjectList list = new ObjectList();
                int n = Math.Max((int)r.ReadByte(), 0);
                for (int i = 0; i < n; i++)
                    list.Add(ReadCharacterRecord(r));
                for (int i = 0; i < n; i++)
                    ((GameCharacter)list.Get(i)).facing = r.ReadByte();
                for (int i = 0; i < n; i++)
                    ((GameCharacter)list.Get(i)).scoreComplement = (sbyte)(100 - r.ReadByte());
                for (int i = 0; i < n; i++)
                    ((GameCharacter)list.Get(i)).iconId = r.ReadShort();
                int m = r.ReadByte();
                for (int i = 0; i < m; i++)
                {
                    AreaObjectRecord record = new AreaObjectRecord();
                    record.kind = 5;
                    record.flag = r.ReadByte();
                    record.number = r.ReadShort();
                    record.value = r.ReadInt();
                    record.x = r.ReadShort();
                    record.y = r.ReadShort();
                    list.Add(record);
                }
                return list;
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
                return new ObjectList();
            }
        }

        public static void ReadMoveNotice(NetMessage message)
        {
            ByteReader r = message.GetReader();
            int id = r.ReadInt();
            short x = r.ReadShort();
            short y = r.ReadShort();
            GameScreen.GetInstance().OnCharacterMoved(id, x, y, r.ReadByte());
        }

        public static void ReadLeaveNotice(NetMessage message)
        {
            ByteReader r = message.GetReader();
            int id = r.ReadInt();
            GameScreen.GetInstance().OnCharacterLeft(id, r.ReadString());
        }

        // -4 without a second-level handler: the player's own record, then the login is accepted.
        // A record that fails part-way stays in the settings as far as it was read.
        void ReadPlayerRecord(ByteReader r)
        {
            GameCharacter player = new GameCharacter();
            GameSettings.Player = player;
            player.id = r.ReadInt();
            player.SetName(LoginScreen.GetInstance().FirstFieldText.ToLower());
            int k = r.ReadByte();
            player.items = new ObjectList();
            for (int i = 0; i < k; i++)
            {
                ItemEntry item = new ItemEntry();
                item.itemId = r.ReadShort();
                player.AddItem(item);
            }
            SevenByteRecord box = GameSettings.LayoutBox;
            player.calmness = r.ReadByte();
            box.b6 = r.ReadByte();
            box.b5 = r.ReadByte();
            player.SetBalance(r.ReadInt());
            box.b0 = r.ReadByte();
            box.b1 = r.ReadByte();
            box.b4 = r.ReadByte();
            box.b2 = r.ReadByte();
            box.b3 = r.ReadByte();
            player.counters[2] = r.ReadInt();
            player.badgeFrame = r.ReadByte();
            for (int i = 0; i < player.items.Count(); i++)
            {
                ItemEntry item = (ItemEntry)player.items.Get(i);
                item.count = r.ReadByte();
                item.name = r.ReadString();
            }
            player.iconId = r.ReadShort();
            ObjectList menuA = new ObjectList();
            GameScreen.menuA = menuA;
            int n = r.ReadByte();
            for (int i = 0; i < n; i++)
            {
                MenuEntry entry = new MenuEntry();
                entry.enabled = 1;
                entry.selectable = 1;
                entry.label = r.ReadString();
                entry.number = r.ReadShort();
                menuA.Add(entry);
            }
            ObjectList menuB = new ObjectList();
            GameScreen.menuB = menuB;
            int m = r.ReadByte();
            for (int i = 0; i < m; i++)
            {
                MenuEntry entry = new MenuEntry();
                entry.enabled = 1;
                entry.selectable = 1;
                entry.secondNumber = r.ReadShort();
                entry.label = r.ReadString();
                entry.number = r.ReadShort();
                menuB.Add(entry);
            }
            GameScreen.GetInstance().optionFlag = r.ReadBool();
            if (r.Available() > 0)
                for (int i = 0; i < menuB.Count(); i++)
                    ((MenuEntry)menuB.Get(i)).value = r.ReadByte();
            if (r.Available() > 0)
                r.ReadByte();
            GameController.ClientMode = 1;
            Applier.ApplyLoginAccepted();
        }
    }
}
