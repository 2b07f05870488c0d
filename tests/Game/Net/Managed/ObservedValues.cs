using System;
using System.Collections;
using System.Reflection;
using System.Text;
using Game.Foundation;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // What the tests' observers of the game's hooks saw: one "[observed] " line per call with
    // its values, so that a run's log shows what the game handed its screens and boxes. Texts
    // in quotes, arrays and lists in brackets, records as {field=value ...}.
    public static class ObservedValues
    {
        public const string Prefix = "[observed] ";

        public static void Call(string what, params object[] values)
        {
            StringBuilder line = new StringBuilder(what);
            foreach (object value in values)
            {
                line.Append(' ');
                Describe(line, value, 0);
            }
            Debug.Log(Prefix + line.ToString());
        }

        public static string Describe(object value)
        {
            StringBuilder text = new StringBuilder();
            Describe(text, value, 0);
            return text.ToString();
        }

        static void Describe(StringBuilder text, object value, int depth)
        {
            if (value == null)
            {
                text.Append("null");
                return;
            }
            if (value is string)
            {
                text.Append('\'').Append((string)value).Append('\'');
                return;
            }
            if (value is bool)
            {
                text.Append((bool)value ? "true" : "false");
                return;
            }
            if (value.GetType().IsPrimitive)
            {
                text.Append(value);
                return;
            }
            GameImage image = value as GameImage;
            if (image != null)
            {
                text.Append("image ").Append(image.width).Append('x').Append(image.height);
                return;
            }
            GameCharacter character = value as GameCharacter;
            if (character != null)
            {
                text.Append("character ").Append(character.id).Append(" '").Append(character.name).Append("' at ").Append(character.x).Append(',').Append(character.y);
                text.Append(" facing ").Append(character.facing).Append(" score ").Append(character.scoreComplement).Append(" icon ").Append(character.iconId);
                text.Append(" badge ").Append(character.badgeFrame).Append(" items ");
                Describe(text, character.items, depth + 1);
                return;
            }
            if (depth > 4)
            {
                text.Append("...");
                return;
            }
            ObjectList list = value as ObjectList;
            if (list != null)
            {
                text.Append('[');
                for (int i = 0; i < list.Count(); i++)
                {
                    if (i > 0)
                        text.Append(", ");
                    Describe(text, list.Get(i), depth + 1);
                }
                text.Append(']');
                return;
            }
            IEnumerable items = value as Array;
            if (items != null)
            {
                text.Append('[');
                bool first = true;
                foreach (object item in items)
                {
                    if (!first)
                        text.Append(", ");
                    first = false;
                    Describe(text, item, depth + 1);
                }
                text.Append(']');
                return;
            }
            text.Append('{');
            bool firstField = true;
            foreach (FieldInfo field in value.GetType().GetFields(BindingFlags.Public | BindingFlags.Instance))
            {
                if (!firstField)
                    text.Append(' ');
                firstField = false;
                text.Append(field.Name).Append('=');
                Describe(text, field.GetValue(value), depth + 1);
            }
            text.Append('}');
        }
    }
}
