using System;

namespace Game.Screens
{
    // The downloaded server list: plain text split only at "*", line feeds and ":". The text
    // before the first "*" is ignored; every later part is a group whose first line is its title,
    // whose middle lines are "name:host:port?" (the port's last character, a carriage return in
    // practice, is dropped) and whose piece after the last line feed is ignored. Outside data:
    // anything else is refused whole with a reason, never a partly filled result.
    public static class ServerListParser
    {
        // The tables of one server set: per group, names (title, then the servers), hosts and
        // ports (one per server).
        public sealed class Result
        {
            public string[][] names;
            public string[][] hosts;
            public int[][] ports;
        }

        // Null with the reason for a text that is not a server list.
        public static Result Parse(string text, out string reason)
        {
            reason = null;
            if (string.IsNullOrEmpty(text))
            {
                reason = "the text is empty";
                return null;
            }
            string[] parts = text.Split('*');
            if (parts.Length < 2)
            {
                reason = "the text has no group";
                return null;
            }
            int groups = parts.Length - 1;
            Result result = new Result();
            result.names = new string[groups][];
            result.hosts = new string[groups][];
            result.ports = new int[groups][];
            for (int g = 0; g < groups; g++)
            {
                string[] lines = parts[g + 1].Split('\n');
                if (lines.Length < 2)
                {
                    reason = "group " + g + " has no line feed";
                    return null;
                }
                int k = lines.Length - 1;
                string[] names = new string[k];
                string[] hosts = new string[k - 1];
                int[] ports = new int[k - 1];
                names[0] = lines[0];
                for (int j = 1; j < k; j++)
                {
                    string[] fields = lines[j].Split(':');
                    if (fields.Length < 3)
                    {
                        reason = "line " + j + " of group " + g + " has fewer than three fields";
                        return null;
                    }
                    string portText = fields[2];
                    int port;
                    if (portText.Length == 0 || !ParseDecimal(portText.Substring(0, portText.Length - 1), out port))
                    {
                        reason = "line " + j + " of group " + g + " has no port number";
                        return null;
                    }
                    names[j] = fields[0];
                    hosts[j - 1] = fields[1];
                    ports[j - 1] = port;
                }
                result.names[g] = names;
                result.hosts[g] = hosts;
                result.ports[g] = ports;
            }
            return result;
        }

        // An optional sign and decimal digits that fit in 32 bits.
        static bool ParseDecimal(string text, out int value)
        {
            value = 0;
            int at = 0;
            bool negative = false;
            if (text.Length > 0 && (text[0] == '-' || text[0] == '+'))
            {
                negative = text[0] == '-';
                at = 1;
            }
            if (at == text.Length)
                return false;
            long total = 0;
            for (; at < text.Length; at++)
            {
                char c = text[at];
                if (c < '0' || c > '9')
                    return false;
                total = total * 10 + (c - '0');
                if (total > (long)int.MaxValue + 1)
                    return false;
            }
            if (negative)
                total = -total;
            if (total < int.MinValue || total > int.MaxValue)
                return false;
            value = (int)total;
            return true;
        }
    }
}
