using System;
using System.Threading;

namespace Game.Net
{
    // Base of the request builders: a begin operation makes a new message, the write operations
    // add its body fields in the request's order, Send hands it to the transport. Each write
    // catches its failure, logs it and returns; the request is still sent by Send.
    public class RequestBase
    {
        protected readonly INetTransport transport;
        // The message being built; replaced by every begin operation.
        protected NetMessage message;

        protected RequestBase()
            : this(NetTransport.GetInstance())
        {
        }

        protected RequestBase(INetTransport transport)
        {
            this.transport = transport;
        }

        public void Begin(sbyte command)
        {
            message = new NetMessage(command);
        }

        public void BeginWithTwoBytes(sbyte command, sbyte first, sbyte second)
        {
            Begin(command);
            try
            {
                message.GetWriter().WriteByte(first);
                message.GetWriter().WriteByte(second);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // The low 8 bits.
        public void WriteByte(int value)
        {
            try
            {
                message.GetWriter().WriteByte(value);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // The low 16 bits.
        public void WriteShort(int value)
        {
            try
            {
                message.GetWriter().WriteShort(unchecked((short)value));
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        public void WriteInt(int value)
        {
            try
            {
                message.GetWriter().WriteInt(value);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // A 16-bit UTF-8 byte count, then the bytes.
        public void WriteString(string text)
        {
            try
            {
                message.GetWriter().WriteString(text);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        public void WriteBool(bool value)
        {
            try
            {
                message.GetWriter().WriteBool(value);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // Hands the message over unchanged; the next begin operation starts a new one.
        public void Send()
        {
            transport.Send(message);
        }

        // The body of a guarded request: its field writes and what they read.
        protected delegate void Fields();

        // Begin, the fields inside one guard, Send: a failure while the body is made (a missing
        // list, marker or record) is logged, and the fields written before it are sent.
        protected void Guarded(sbyte command, Fields fields)
        {
            Begin(command);
            try
            {
                fields();
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            Send();
        }
    }
}
