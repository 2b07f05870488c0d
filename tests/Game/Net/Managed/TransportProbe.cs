using System;
using System.Collections.Generic;
using System.Text;
using System.Threading;
using Game.Foundation;
using Game.Net;

namespace GameTests
{
    // A transport of the tests' own on 127.0.0.1, with a listener that writes down what the
    // main thread (the calling test thread) is handed: "connected", "failed", "lost", or
    // "message <command> <hex body>".
    public class TransportProbe : NetListener
    {
        static NetTransport transport;
        static TransportProbe listener;

        readonly List<string> events = new List<string>();
        bool disconnectInDispatch;

        public static void NameMainThread()
        {
            if (Thread.CurrentThread.Name == null)
                Thread.CurrentThread.Name = "GameMain";
            ScriptHost.MainThreadName = Thread.CurrentThread.Name;
        }

        // Connects the game's shared transport to a test peer on this machine, dropping the
        // requests that earlier tests of the process left waiting in its send queue (a new
        // connection would otherwise write them to this test's peer first).
        public static void ConnectShared(int port)
        {
            NameMainThread();
            NetTransport.GetInstance().Disconnect();
            NetTransport.GetInstance().SendQueue.Clear();
            NetTransport.GetInstance().Connect("127.0.0.1", port);
        }

        // A new transport (the last one closed) whose attempts time out after timeoutMs.
        public static void Reset(int timeoutMs)
        {
            NameMainThread();
            if (transport != null)
                transport.Disconnect();
            NetTransport.ConnectTimeoutMilliseconds = timeoutMs;
            RestoreLimits();
            transport = new NetTransport();
            listener = new TransportProbe();
            transport.SetListener(listener);
        }

        // The game's own stall limit and incoming bounds, for the tests that follow (of this
        // binary's other probes too).
        public static void RestoreLimits()
        {
            NetTransport.StallTimeoutMilliseconds = 20000;
            NetTransport.MaxIncomingMessages = 8192;
            NetTransport.MaxIncomingBytes = 32 * 1024 * 1024;
        }

        // The stall limit and the incoming queue's bounds for the next connection (Reset and
        // RestoreLimits put back the game's own).
        public static void SetLimits(int stallMs, int maxMessages, int maxBytes)
        {
            NetTransport.StallTimeoutMilliseconds = stallMs;
            NetTransport.MaxIncomingMessages = maxMessages;
            NetTransport.MaxIncomingBytes = maxBytes;
        }

        public static void Connect(int port)
        {
            transport.Connect("127.0.0.1", port);
        }

        public static void Send(int command, sbyte[] body)
        {
            NetMessage message = new NetMessage(command);
            message.GetWriter().WriteBytes(body);
            transport.Send(message);
        }

        // One frame's dispatch; what the listener was handed ("" for nothing).
        public static string Pump()
        {
            int before = listener.events.Count;
            transport.ProcessQueuedMessage();
            return listener.events.Count > before ? listener.events[listener.events.Count - 1] : "";
        }

        public static bool WaitIncoming(int count, int milliseconds)
        {
            return transport.WaitForIncoming(count, milliseconds);
        }

        public static int Incoming() { return transport.IncomingCount; }
        public static int Queued() { return transport.SendQueueCount; }
        public static int SentBytes() { return transport.SentBytes; }
        public static int ReceivedBytes() { return transport.ReceivedBytes; }
        public static string Traffic() { return transport.TrafficText; }
        public static bool IsConnected() { return transport.IsConnected(); }
        public static void Disconnect() { transport.Disconnect(); }
        public static string[] Events() { return listener.events.ToArray(); }

        // The next message dispatched calls Disconnect from inside its handler.
        public static void DisconnectDuringNextMessage()
        {
            listener.disconnectInDispatch = true;
        }

        public void OnMessage(NetMessage message)
        {
            if (Thread.CurrentThread.Name != ScriptHost.MainThreadName)
                throw new Exception("OnMessage off the main thread");
            events.Add("message " + message.Command + " " + Hex(message.GetReader()));
            if (disconnectInDispatch)
            {
                disconnectInDispatch = false;
                transport.Disconnect();
            }
        }

        public void OnConnectFailed() { events.Add("failed"); }
        public void OnConnectionLost() { events.Add("lost"); }
        public void OnConnected() { events.Add("connected"); }

        static string Hex(ByteReader reader)
        {
            StringBuilder text = new StringBuilder();
            while (reader.Available() > 0)
                text.Append((reader.ReadByte() & 0xFF).ToString("X2"));
            return text.ToString();
        }

        // ---- Requests ----

        // Collects what RequestBase hands over instead of sending it.
        sealed class Recorder : INetTransport
        {
            public NetMessage last;
            public bool IsConnected() { return false; }
            public void SetListener(NetListener l) { }
            public void Connect(string host, int port) { }
            public void Send(NetMessage message) { last = message; }
            public void Disconnect() { }
        }

        sealed class Requests : RequestBase
        {
            public Requests(INetTransport t) : base(t) { }
        }

        // The body of one request of each kind: 0 none, 1 WriteByte(value), 2 WriteShort(value),
        // 3 WriteInt(value), 4 BeginWithTwoBytes(command, value, value >> 8), 5 WriteBool,
        // 6 WriteString of a text of value bytes; the command byte comes first.
        public static sbyte[] Request(int command, int kind, int value)
        {
            Recorder recorder = new Recorder();
            Requests requests = new Requests(recorder);
            if (kind == 4)
                requests.BeginWithTwoBytes((sbyte)command, (sbyte)value, (sbyte)(value >> 8));
            else
                requests.Begin((sbyte)command);
            switch (kind)
            {
            case 1: requests.WriteByte(value); break;
            case 2: requests.WriteShort(value); break;
            case 3: requests.WriteInt(value); break;
            case 5: requests.WriteBool(value != 0); break;
            case 6: requests.WriteString(new string('a', value)); break;
            }
            requests.Send();
            sbyte[] body = recorder.last.GetBodyBytes();
            sbyte[] result = new sbyte[body.Length + 1];
            result[0] = recorder.last.Command;
            Array.Copy(body, 0, result, 1, body.Length);
            return result;
        }
    }
}
