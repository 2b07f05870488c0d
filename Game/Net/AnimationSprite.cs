using System;
using System.Threading;
using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // One play of a SpriteDefinition, spawned by a PlacedSprite into the world list of its
    // layer: one step a frame, then it leaves the list. On layer 0 it follows its character at
    // its offset and leaves when the character has gone.
    public class AnimationSprite : MapWalker
    {
        public short definitionId;
        // Offset from the character on layer 0.
        public short offsetX;
        public short offsetY;
        public int characterId;
        // 0 to 3 (World.LayerList).
        public sbyte layer;
        // The animation step drawn next (the walker's own frame counter is not used).
        public sbyte step;

        public AnimationSprite(short definitionId, int characterId, sbyte layer)
        {
            InitWalker();
            this.definitionId = definitionId;
            this.characterId = characterId;
            this.layer = layer;
            offsetX = 0;
            offsetY = 0;
            step = 0;
            walkMode = 6;
        }

        // Leaves the world list of its layer.
        public void Finish()
        {
            ObjectList list = World.LayerList(layer, false);
            if (list != null)
                list.Remove(this);
        }

        public override void Update()
        {
            try
            {
                SpriteDefinition definition = GameDataCache.GetInstance().FindRecordE(definitionId);
                if (definition == null)
                {
                    Finish();
                    return;
                }
                step++;
                if (step >= definition.flags.Length)
                    Finish();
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

        public override void Paint(DrawSurface surface)
        {
            if (GameController.CurrentScreen is RadialMenuScreen)
                return;
            SpriteDefinition definition = GameDataCache.GetInstance().FindRecordE(definitionId);
            if (definition == null)
                return;
            if (layer == 0)
            {
                GameCharacter character = World.FindCharacterById(characterId);
                if (character == null)
                {
                    Finish();
                    return;
                }
                x = character.x + offsetX;
                y = character.y + offsetY;
            }
            definition.DrawFrame(surface, x, y, step);
        }
    }
}
