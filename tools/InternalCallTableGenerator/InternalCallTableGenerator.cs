// Writes the engine's table of internal calls from the compiled engine module: every method the
// module declares with MethodImplOptions.InternalCall becomes one call of its registration
// function in RegisterAllInternalCalls, in the order of the registration order file
// (RegistrationOrder.txt beside this file: the engine API's classes in their order, each class's
// methods in theirs). Adding a call means declaring it in C#, defining its native function with
// MIREL_INTERNAL_CALL (Runtime/ExportGenerated/InternalCall.h) and listing it in the order file;
// a declaration without a native function fails the link, one missing from the order file fails
// here.
//
// Registration function of "MirelEngine.<Class>::<Method>": RegisterIcall_<Class>_<Method>, with
// the points of a nested namespace and of ".ctor" written as underscores
// ("MirelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate" ->
// RegisterIcall_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate).
//
// It also writes the module's method-table padding (see WritePadding), compiled into the final
// module as its last class.
//
// Usage: mono InternalCallTableGenerator.exe <MirelEngine.dll> <table .cpp> <padding .cs> <order .txt>
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;

static class InternalCallTableGenerator
{
    const string RootNamespace = "MirelEngine";
    const BindingFlags AllDeclared = BindingFlags.DeclaredOnly | BindingFlags.Public | BindingFlags.NonPublic
        | BindingFlags.Static | BindingFlags.Instance;

    static int Main(string[] args)
    {
        if (args.Length != 4)
        {
            Console.Error.WriteLine("usage: InternalCallTableGenerator.exe <MirelEngine.dll> <table.cpp> <padding.cs> <order.txt>");
            return 2;
        }
        // "<class> <method>" a line, '#' comments; the position is the registration rank.
        var rank = new Dictionary<string, int>();
        try
        {
            foreach (string line in File.ReadAllLines(args[3]))
            {
                string entry = line.Trim();
                if (entry.Length == 0 || entry[0] == '#')
                    continue;
                int space = entry.IndexOf(' ');
                string key = space > 0 ? RootNamespace + "." + entry.Substring(0, space) + "::" + entry.Substring(space + 1).Trim() : "";
                if (space <= 0 || rank.ContainsKey(key))
                {
                    Console.Error.WriteLine("InternalCallTableGenerator: " + args[3] + ": bad or repeated entry '" + entry + "'");
                    return 1;
                }
                rank.Add(key, rank.Count);
            }
        }
        catch (Exception e)
        {
            Console.Error.WriteLine("InternalCallTableGenerator: cannot read " + args[3] + ": " + e.Message);
            return 1;
        }
        Assembly assembly;
        try
        {
            assembly = Assembly.LoadFrom(Path.GetFullPath(args[0]));
        }
        catch (Exception e)
        {
            Console.Error.WriteLine("InternalCallTableGenerator: cannot load " + args[0] + ": " + e.Message);
            return 1;
        }

        var types = new List<Type>(assembly.GetTypes());
        types.Sort((a, b) => a.MetadataToken.CompareTo(b.MetadataToken));

        var functions = new List<string>();
        var names = new List<string>();
        var seen = new Dictionary<string, string>();
        foreach (Type type in types)
        {
            var methods = new List<MethodBase>();
            methods.AddRange(type.GetConstructors(AllDeclared));
            methods.AddRange(type.GetMethods(AllDeclared));
            methods.Sort((a, b) => a.MetadataToken.CompareTo(b.MetadataToken));
            foreach (MethodBase method in methods)
            {
                if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) == 0)
                    continue;
                string className = type.FullName.Replace('+', '.');
                if (!className.StartsWith(RootNamespace + "."))
                {
                    Console.Error.WriteLine("InternalCallTableGenerator: " + className + " is outside namespace " + RootNamespace);
                    return 1;
                }
                string name = className + "::" + method.Name;
                string function = "RegisterIcall_" + Symbol(className.Substring(RootNamespace.Length + 1)) + "_" + Symbol(method.Name);
                string other;
                if (seen.TryGetValue(function, out other))
                {
                    // Overloads share a name; the managed side must forward them to one call.
                    Console.Error.WriteLine("InternalCallTableGenerator: " + name + " and " + other + " map to one registration function " + function);
                    return 1;
                }
                if (!rank.ContainsKey(name))
                {
                    Console.Error.WriteLine("InternalCallTableGenerator: " + name + " is declared but not listed in " + args[3]);
                    return 1;
                }
                seen.Add(function, name);
                functions.Add(function);
                names.Add(name);
            }
        }
        // Registration order: the order file's, not the module's metadata order.
        var order = new List<int>();
        for (int i = 0; i < names.Count; ++i)
            order.Add(i);
        order.Sort((a, b) => rank[names[a]].CompareTo(rank[names[b]]));
        var sortedFunctions = new List<string>();
        var sortedNames = new List<string>();
        foreach (int i in order)
        {
            sortedFunctions.Add(functions[i]);
            sortedNames.Add(names[i]);
        }
        functions = sortedFunctions;
        names = sortedNames;

        var text = new StringBuilder();
        text.Append("// Written by tools/InternalCallTableGenerator from MirelEngine.dll; edits are overwritten.\n");
        text.Append("// ").Append(functions.Count).Append(" internal calls in registration order.\n");
        text.Append("#include \"Runtime/Mono/ScriptingRuntime.h\"\n\n");
        for (int i = 0; i < functions.Count; ++i)
            text.Append("void ").Append(functions[i]).Append("();   // ").Append(names[i]).Append('\n');
        text.Append("\nvoid RegisterAllInternalCalls()\n{\n");
        foreach (string function in functions)
            text.Append("    ").Append(function).Append("();\n");
        text.Append("}\n");

        WriteFile(args[1], text.ToString());
        WriteFile(args[2], Padding(functions.Count));
        return 0;
    }

    // The runtime's ahead-of-time compiler (Mono 6.8, full AOT) numbers the compiled wrappers of
    // a module's internal calls after its ordinary methods, starting at the count of methods it
    // compiled itself, which leaves out the internal calls. The wrappers' slots therefore fall on
    // the module's last methods, one per internal call, and those methods lose their compiled code
    // (calling one ends in "Attempting to JIT compile method"). The padding class, compiled last,
    // holds that many methods that nothing calls, so the slots fall on them.
    static string Padding(int internalCallCount)
    {
        var text = new StringBuilder();
        text.Append("// Written by tools/InternalCallTableGenerator; edits are overwritten. Methods that nothing calls:\n");
        text.Append("// the method-table slots that the runtime's AOT compiler gives to the wrappers of the module's\n");
        text.Append("// ").Append(internalCallCount).Append(" internal calls fall on them.\n");
        text.Append("namespace MirelEngine\n{\n    static class InternalCallWrapperSlots\n    {\n");
        for (int i = 0; i < internalCallCount; ++i)
            text.Append("        static void Slot").Append(i).Append("() {}\n");
        text.Append("    }\n}\n");
        return text.ToString();
    }

    static void WriteFile(string path, string text)
    {
        string temporary = path + ".tmp";
        File.WriteAllText(temporary, text);
        if (File.Exists(path))
            File.Delete(path);
        File.Move(temporary, path);
    }

    static string Symbol(string name)
    {
        return name.Replace('.', '_');
    }
}
