using System;
using System.Collections.Generic;
using System.Text;
using Game.Net;

namespace GameTests
{
    // The byte streams driven by lists of operations, each answered as text, so that the native
    // tests keep their cases in tables: "<value>", or "!<exception class>" for a read or write
    // that failed.
    public static class StreamProbe
    {
        // Reads over the bytes. Operations: Byte, UnsignedByte, Bool, Read, Short,
        // UnsignedShort, Int, Long, String, Available, Into:<n> and Fully:<n> (the array's
        // bytes in hex, for Into preceded by the count it returned), Close.
        public static string[] Reads(sbyte[] bytes, string[] operations)
        {
            ByteReader reader = new ByteReader(bytes);
            string[] answers = new string[operations.Length];
            for (int i = 0; i < operations.Length; i++)
            {
                try
                {
                    answers[i] = ReadOne(reader, operations[i]);
                }
                catch (Exception failure)
                {
                    answers[i] = "!" + failure.GetType().Name;
                }
            }
            return answers;
        }

        // Writes, then the written bytes in hex as the last answer. Operations: Byte:<int>,
        // SByte:<n>, UByte:<n>, Short:<n>, UShort:<n>, Int:<n>, Long:<n>, Bool:<0|1>,
        // String:<text>, Chars:<text>, StringOf:<count>:<text> and CharsOf:<count>:<text> (the
        // text repeated), Bytes:<count> (that many bytes 0, 1, 2, ...), Capacity.
        public static string[] Writes(string[] operations)
        {
            ByteWriter writer = new ByteWriter();
            string[] answers = new string[operations.Length + 1];
            for (int i = 0; i < operations.Length; i++)
            {
                try
                {
                    answers[i] = WriteOne(writer, operations[i]);
                }
                catch (Exception failure)
                {
                    answers[i] = "!" + failure.GetType().Name + ": " + failure.Message;
                }
            }
            answers[operations.Length] = Hex(writer.ToArray());
            return answers;
        }

        // Every read kind in turn, from the kind that seed picks, until the reader is at the end
        // (or 10000 reads): the classes of the failures that escaped, one each, in order of
        // first appearance, then the count of reads.
        public static string[] ReadUntilEnd(sbyte[] bytes, int seed)
        {
            string[] kinds = { "Byte", "UnsignedByte", "Bool", "Read", "Short", "UnsignedShort", "Int", "Long", "String", "Into:3", "Fully:5", "Available" };
            ByteReader reader = new ByteReader(bytes);
            List<string> failures = new List<string>();
            int reads = 0;
            for (int k = seed; reads < 10000 && reader.Available() > 0; k++, reads++)
            {
                try
                {
                    ReadOne(reader, kinds[(k & int.MaxValue) % kinds.Length]);
                }
                catch (Exception failure)
                {
                    string name = failure.GetType().Name;
                    if (!failures.Contains(name))
                        failures.Add(name);
                }
            }
            failures.Add(reads.ToString());
            return failures.ToArray();
        }

        // The source file converted by ByteWriter.ConvertTextFile, read back as bytes.
        public static byte[] Convert(string source, string target)
        {
            ByteWriter.ConvertTextFile(new string[] { source, target });
            return System.IO.File.ReadAllBytes(target);
        }

        static string ReadOne(ByteReader reader, string operation)
        {
            string[] parts = operation.Split(new char[] { ':' }, 2);
            switch (parts[0])
            {
            case "Byte": return reader.ReadByte().ToString();
            case "UnsignedByte": return reader.ReadUnsignedByte().ToString();
            case "Bool": return reader.ReadBool() ? "true" : "false";
            case "Read": return reader.Read().ToString();
            case "Short": return reader.ReadShort().ToString();
            case "UnsignedShort": return reader.ReadUnsignedShort().ToString();
            case "Int": return reader.ReadInt().ToString();
            case "Long": return reader.ReadLong().ToString();
            case "String": return Quote(reader.ReadString());
            case "Available": return reader.Available().ToString();
            case "Close": reader.Close(); return "";
            case "Into":
                {
                    sbyte[] target = FilledArray(int.Parse(parts[1]));
                    int count = reader.ReadInto(target);
                    return count + " " + Hex(target);
                }
            case "Fully":
                {
                    sbyte[] target = FilledArray(int.Parse(parts[1]));
                    reader.ReadFully(target);
                    return Hex(target);
                }
            }
            throw new ArgumentException("no read " + operation);
        }

        static string WriteOne(ByteWriter writer, string operation)
        {
            string[] parts = operation.Split(new char[] { ':' }, 2);
            string argument = parts.Length > 1 ? parts[1] : "";
            switch (parts[0])
            {
            case "Byte": writer.WriteByte(int.Parse(argument)); return "";
            case "SByte": writer.WriteByte(sbyte.Parse(argument)); return "";
            case "UByte": writer.WriteByte(byte.Parse(argument)); return "";
            case "Short": writer.WriteShort(short.Parse(argument)); return "";
            case "UShort": writer.WriteShort(ushort.Parse(argument)); return "";
            case "Int": writer.WriteInt(int.Parse(argument)); return "";
            case "Long": writer.WriteLong(long.Parse(argument)); return "";
            case "Bool": writer.WriteBool(argument == "1"); return "";
            case "String": writer.WriteString(argument); return "";
            case "Chars": writer.WriteChars(argument); return "";
            case "StringOf": writer.WriteString(Repeat(argument)); return "";
            case "CharsOf": writer.WriteChars(Repeat(argument)); return "";
            case "Bytes":
                {
                    int count = int.Parse(argument);
                    for (int i = 0; i < count; i++)
                        writer.WriteByte(i);
                    return "";
                }
            case "Capacity": return writer.Capacity.ToString();
            }
            throw new ArgumentException("no write " + operation);
        }

        // "<count>:<text>": the text count times.
        static string Repeat(string argument)
        {
            string[] parts = argument.Split(new char[] { ':' }, 2);
            StringBuilder text = new StringBuilder();
            for (int i = int.Parse(parts[0]); i > 0; i--)
                text.Append(parts[1]);
            return text.ToString();
        }

        // An array of 0x55 bytes, so that what a read leaves alone shows.
        static sbyte[] FilledArray(int length)
        {
            sbyte[] array = new sbyte[length];
            for (int i = 0; i < length; i++)
                array[i] = 0x55;
            return array;
        }

        // Printable ASCII as it is, every other UTF-16 unit as \uXXXX, in quotes.
        static string Quote(string text)
        {
            StringBuilder quoted = new StringBuilder("\"");
            foreach (char c in text)
            {
                if (c >= 0x20 && c < 0x7F && c != '\\')
                    quoted.Append(c);
                else
                    quoted.Append("\\u").Append(((int)c).ToString("X4"));
            }
            return quoted.Append('"').ToString();
        }

        static string Hex(sbyte[] bytes)
        {
            if (bytes == null)
                return "null";
            StringBuilder text = new StringBuilder();
            foreach (sbyte b in bytes)
                text.Append((b & 0xFF).ToString("X2"));
            return text.ToString();
        }
    }
}
