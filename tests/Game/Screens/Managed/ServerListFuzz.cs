using System;
using System.Collections.Generic;
using System.Text;
using Game.Screens;

namespace GameTests
{
    // Fuzz target of the server list parser (mirel-managed-fuzz ServerListFuzz): arbitrary bytes
    // read as UTF-8 text. The parser never throws; a refusal gives a reason and no tables; a
    // list it takes has per group one name more than hosts and ports, and writing the tables back
    // in the list's form ("*" title, "name:host:port" and a carriage return per line) parses to the
    // same tables. The result names the group count (capped) or the refusal.
    public static class ServerListFuzz
    {
        public static int Run(sbyte[] input)
        {
            byte[] bytes = new byte[input.Length];
            Buffer.BlockCopy(input, 0, bytes, 0, input.Length);
            string text = Encoding.UTF8.GetString(bytes);
            string reason;
            ServerListParser.Result result = ServerListParser.Parse(text, out reason);
            if (result == null)
            {
                if (string.IsNullOrEmpty(reason))
                    throw new Exception("A refusal without a reason");
                return 1 + (reason.GetHashCode() & 7);
            }
            StringBuilder again = new StringBuilder("x");
            for (int g = 0; g < result.names.Length; g++)
            {
                string[] names = result.names[g];
                if (names.Length != result.hosts[g].Length + 1 || names.Length != result.ports[g].Length + 1)
                    throw new Exception("Group " + g + " has " + names.Length + " names for " + result.hosts[g].Length + " hosts");
                again.Append('*').Append(names[0]).Append('\n');
                for (int j = 1; j < names.Length; j++)
                    again.Append(names[j]).Append(':').Append(result.hosts[g][j - 1]).Append(':').Append(result.ports[g][j - 1]).Append("\r\n");
            }
            // Texts holding a separator cannot be written back in the list's form.
            foreach (string[] group in result.names)
                foreach (string name in group)
                    if (name.IndexOfAny(new char[] { '*', '\n', ':' }) >= 0)
                        return 9;
            foreach (string[] group in result.hosts)
                foreach (string host in group)
                    if (host.IndexOfAny(new char[] { '*', '\n', ':' }) >= 0)
                        return 9;
            string reasonAgain;
            ServerListParser.Result reread = ServerListParser.Parse(again.ToString(), out reasonAgain);
            if (reread == null)
                throw new Exception("The tables written back are refused: " + reasonAgain);
            if (!Same(result, reread))
                throw new Exception("The tables written back read differently");
            return 10 + Math.Min(result.names.Length, 20);
        }

        static bool Same(ServerListParser.Result a, ServerListParser.Result b)
        {
            if (a.names.Length != b.names.Length)
                return false;
            for (int g = 0; g < a.names.Length; g++)
            {
                if (string.Join("\n", a.names[g]) != string.Join("\n", b.names[g]) || string.Join("\n", a.hosts[g]) != string.Join("\n", b.hosts[g]))
                    return false;
                for (int j = 0; j < a.ports[g].Length; j++)
                    if (a.ports[g][j] != b.ports[g][j])
                        return false;
            }
            return true;
        }

        public static sbyte[][] Seeds()
        {
            string[] texts = { "x*North\nA:h1:5000\r\nB:h2:5001\r\n", "x*G1\nA:h:10\r\n*G2\nB:k:20\r\nC:m:30\r\n", "x*T\n", "x*N\nA:h1:5000\n",
                               "no star", "x*N\nA:h1\n", "x*N\nA:h:-12\r\n" };
            List<sbyte[]> seeds = new List<sbyte[]>();
            foreach (string text in texts)
            {
                byte[] bytes = Encoding.UTF8.GetBytes(text);
                sbyte[] signed = new sbyte[bytes.Length];
                Buffer.BlockCopy(bytes, 0, signed, 0, bytes.Length);
                seeds.Add(signed);
            }
            return seeds.ToArray();
        }
    }
}
