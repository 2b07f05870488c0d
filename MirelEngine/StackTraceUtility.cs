using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace MirelEngine
{
    // Formatting of script stack traces: the engine calls these by name for log entries
    // (ExtractStackTrace), for the report of an exception (ExtractStringFromExceptionInternal)
    // and to tidy a raw trace text (PostprocessStacktrace). Frames are written
    // "Namespace.Type:Method(ParameterTypes) (at File:Line)" with the project folder taken off
    // the front of file paths.
    public static class StackTraceUtility
    {
        const string LineEnd = "\n";
        const string NamespaceSeparator = ".";
        const string MemberSeparator = ":";
        const string ListOpening = "(";
        const string ListSeparator = ", ";
        const string ListClosing = ")";
        const string FileOpening = " (at ";
        // Frames of the engine's logging class show no file: a log entry points at its caller.
        const string LoggingClassName = "Debug";
        const string EngineNamespace = "MirelEngine";
        const string MessageSeparator = ": ";
        // Before the outer exception's name in a chained trace.
        const string RethrowPrefix = "Rethrow as ";

        // Raw trace lines dropped always.
        const string SkipPrefix = "--- End of inn";
        // When stripping: the engine's reflective call into a script; it and everything below is
        // the engine's own frames.
        const string StopPrefix = "at MirelEngine.SetupCoroutine.InvokeMember (System";
        // When stripping: where a system frame's line is cut (its IL offset and file).
        const string CutMarker = " [0x";
        const string SkipMarker1 = "(wrapper managed-to-native)";
        const string SkipMarker2 = "StackTraceUtility.Extract";
        const string SkipMarker3 = "(wrapper remoting-invoke-with";
        const string BracketOpening = "[";
        const string BracketClosing = "]";
        const string FramePrefix = "at ";
        // An IL offset note "[0x0001a]", removed through the closing bracket.
        const string NoteOpening = "[0x";
        // What the runtime writes for a frame without file information.
        const string RemovedText = "  in <filename unknown>:0";
        // Left between the method and its file once the note is gone.
        const string FileMarker = "  in ";
        // Frames of the engine module and the class libraries.
        const string SystemPrefix1 = "MirelEngine.";
        const string SystemPrefix2 = "Mono.Runtime";
        const string SystemPrefix3 = "System.";
        const string SystemPrefix4 = "at System.Runtime";
        const string SystemPrefix5 = "at System";
        const string SystemPrefix6 = "at MirelEngine.";

        const string NullExceptionMessage = "ExtractStringFromExceptionInternal called with null exception";
        const string NotExceptionMessage = "ExtractStringFromExceptionInternal called with an object that is not an exception";

        // The project's folder with a trailing slash, as the engine reports it after loading the
        // assemblies: stack-trace file paths are shown relative to it.
        static string projectFolder = "";

        internal static string ProjectFolder
        {
            get { return projectFolder; }
        }

        public static void SetProjectFolder(string folder)
        {
            projectFolder = folder ?? "";
        }

        // The trace of the caller.
        public static string ExtractStackTrace()
        {
            return ExtractFormattedStackTrace(new StackTrace(1, true));
        }

        public static string ExtractFormattedStackTrace(StackTrace stackTrace)
        {
            var builder = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; ++i)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;
                string nameSpace = type.Namespace;
                if (!string.IsNullOrEmpty(nameSpace))
                {
                    builder.Append(nameSpace);
                    builder.Append(NamespaceSeparator);
                }
                builder.Append(type.Name);
                builder.Append(MemberSeparator);
                builder.Append(method.Name);
                builder.Append(ListOpening);
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; ++p)
                {
                    if (p > 0)
                        builder.Append(ListSeparator);
                    builder.Append(parameters[p].ParameterType.Name);
                }
                builder.Append(ListClosing);

                string fileName = frame.GetFileName();
                if (fileName != null && !(type.Name == LoggingClassName && type.Namespace == EngineNamespace))
                {
                    builder.Append(FileOpening);
                    if (projectFolder.Length > 0 && fileName.StartsWith(projectFolder, StringComparison.Ordinal))
                        fileName = fileName.Substring(projectFolder.Length);
                    builder.Append(fileName);
                    builder.Append(MemberSeparator);
                    builder.Append(frame.GetFileLineNumber().ToString());
                    builder.Append(ListClosing);
                }
                builder.Append(LineEnd);
            }
            return builder.ToString();
        }

        public static string ExtractStringFromException(object exception)
        {
            string message;
            string stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + LineEnd + stackTrace;
        }

        // message: the innermost exception's type name and message; stackTrace: its frames first,
        // then for each enclosing exception a rethrow line and its frames, then the caller's.
        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message, out string stackTrace)
        {
            if (exceptionObject == null)
                throw new ArgumentException(NullExceptionMessage);
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException(NotExceptionMessage);

            var builder = new StringBuilder(exception.StackTrace == null ? 512 : exception.StackTrace.Length * 2);
            message = "";
            string trace = "";
            while (exception != null)
            {
                string own = exception.StackTrace ?? "";
                if (trace.Length == 0)
                    trace = own;
                else
                    trace = own + LineEnd + trace;

                string name = exception.GetType().Name;
                string text = exception.Message ?? "";
                if (text.Trim().Length != 0)
                    name = name + MessageSeparator + text;
                message = name;

                if (exception.InnerException != null)
                    trace = RethrowPrefix + name + LineEnd + trace;
                exception = exception.InnerException;
            }
            builder.Append(trace + LineEnd);
            builder.Append(ExtractFormattedStackTrace(new StackTrace(1, true)));
            stackTrace = builder.ToString();
        }

        public static bool IsSystemStacktraceType(object name)
        {
            string text = (string)name;
            return text.StartsWith(SystemPrefix1, StringComparison.Ordinal) || text.StartsWith(SystemPrefix2, StringComparison.Ordinal)
                || text.StartsWith(SystemPrefix3, StringComparison.Ordinal) || text.StartsWith(SystemPrefix4, StringComparison.Ordinal)
                || text.StartsWith(SystemPrefix5, StringComparison.Ordinal) || text.StartsWith(SystemPrefix6, StringComparison.Ordinal);
        }

        public static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return string.Empty;
            string[] lines = oldString.Split('\n');
            var builder = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; ++i)
                lines[i] = lines[i].Trim();

            for (int i = 0; i < lines.Length; ++i)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n')
                    continue;
                if (line.StartsWith(SkipPrefix, StringComparison.Ordinal))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith(StopPrefix, StringComparison.Ordinal))
                    break;
                if (stripEngineInternalInformation && i < lines.Length - 1 && IsSystemStacktraceType(line))
                {
                    if (IsSystemStacktraceType(lines[i + 1]))
                        continue;
                    int cut = line.IndexOf(CutMarker, StringComparison.Ordinal);
                    if (cut != -1)
                        line = line.Substring(0, cut);
                }
                if (line.IndexOf(SkipMarker1, StringComparison.Ordinal) != -1 || line.IndexOf(SkipMarker2, StringComparison.Ordinal) != -1
                    || line.IndexOf(SkipMarker3, StringComparison.Ordinal) != -1)
                    continue;
                if (stripEngineInternalInformation && line.StartsWith(BracketOpening, StringComparison.Ordinal)
                    && line.EndsWith(BracketClosing, StringComparison.Ordinal))
                    continue;
                if (line.StartsWith(FramePrefix, StringComparison.Ordinal))
                    line = line.Remove(0, FramePrefix.Length);

                int noteStart = line.IndexOf(NoteOpening, StringComparison.Ordinal);
                int noteEnd = noteStart != -1 ? line.IndexOf(BracketClosing, noteStart, StringComparison.Ordinal) : -1;
                if (noteStart != -1 && noteEnd > noteStart)
                    line = line.Remove(noteStart, noteEnd - noteStart + 1);

                line = line.Replace(RemovedText, "");
                if (projectFolder.Length > 0)
                    line = line.Replace(projectFolder, "");
                line = line.Replace('\\', '/');

                int file = line.LastIndexOf(FileMarker, StringComparison.Ordinal);
                if (file != -1)
                {
                    line = line.Remove(file, FileMarker.Length);
                    line = line.Insert(file, FileOpening);
                    line = line + ListClosing;
                }
                builder.Append(line);
                builder.Append(LineEnd);
            }
            return builder.ToString();
        }
    }
}
