namespace Game.Net
{
    // One message of the game server protocol: a signed command byte and a body. Outgoing
    // messages collect their body in a writer; received ones read theirs through a reader.
    // Replies from the server carry the command code of the request they answer.
    public class NetMessage
    {
        public readonly sbyte Command;
        // Present only on received messages, positioned at the body's first byte.
        readonly ByteReader reader;
        // Present only on outgoing messages.
        readonly ByteWriter writer;

        // Outgoing: the low 8 bits of the command become the signed command.
        public NetMessage(int command)
        {
            Command = (sbyte)command;
            writer = new ByteWriter();
        }

        public NetMessage(sbyte command)
        {
            Command = command;
            writer = new ByteWriter();
        }

        // Outgoing with command 0.
        public NetMessage()
        {
            writer = new ByteWriter();
        }

        // Received: the body as it arrived (length 0 for an empty body).
        public NetMessage(sbyte command, sbyte[] body)
        {
            Command = command;
            reader = new ByteReader(body ?? new sbyte[0]);
        }

        // The outgoing body; empty when nothing was written (or for a received message).
        public sbyte[] GetBodyBytes()
        {
            return writer == null ? new sbyte[0] : writer.ToArray();
        }

        public ByteReader GetReader()
        {
            return reader;
        }

        public ByteWriter GetWriter()
        {
            return writer;
        }
    }
}
