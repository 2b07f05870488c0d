using System;
using System.Collections.Generic;
using System.Reflection;

namespace Game.Foundation
{
    // Every static field the game's module keeps, put back to the value it had when the game
    // started: the value its type's static initializer gives it, or the type's default where
    // there is none. The game's test programs call it before each test so that no test sees what
    // an earlier one left (a screen, a counter, a cache, a pending request).
    //
    // The fields are found by reflection over the whole module, so a field added later is reset
    // without a list to keep up: every field that is neither constant nor read-only is cleared,
    // then every type's static initializer runs again (it makes the read-only fields' objects
    // anew too). An initializer that needs another type's static the other has not set again yet
    // raises: it runs again after the others, until none is left or none more succeeds. One
    // that still raises then needs what the start hook sets up (a picture of the selected pack):
    // RunWaiting runs it after the start hook has run again. One that raises then too is of a
    // type the game cannot start here either: its first use would raise the same, its fields stay
    // cleared. Reset touches every type, so a type whose initializer can only succeed after the
    // start (the painters, which load their scale's pictures) must not load in its static
    // initializer: the runtime would mark a type whose first initialisation raised as failed for
    // good. The painters load on their first construction instead.
    //
    // Callers: the host level's HostProbe.Restart (with the start hook in between) and the other
    // test levels' fixtures through GameTests.StaticsReset, before every test.
    internal static class GameStatics
    {
        const BindingFlags StaticFields = BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;

        static Type[] types;
        static FieldInfo[] fields;
        static Type[] waiting;

        // The module's types that hold statics of their own (no open generic ones), and their
        // fields that are neither constant nor read-only, found once.
        static void Find()
        {
            List<Type> foundTypes = new List<Type>();
            List<FieldInfo> foundFields = new List<FieldInfo>();
            foreach (Type type in typeof(GameStatics).Assembly.GetTypes())
            {
                if (type.ContainsGenericParameters || type == typeof(GameStatics))
                    continue;
                FieldInfo[] declared = type.GetFields(StaticFields);
                if (type.TypeInitializer != null)
                    foundTypes.Add(type);
                foreach (FieldInfo field in declared)
                    if (!field.IsLiteral && !field.IsInitOnly)
                        foundFields.Add(field);
            }
            types = foundTypes.ToArray();
            fields = foundFields.ToArray();
        }

        internal static void Reset()
        {
            if (types == null)
                Find();
            // The main thread keeps the name the start hook gave it, so the name stays noted: the
            // initializers that load pictures run their requests on this thread, as a start would.
            string mainThreadName = ScriptHost.MainThreadName;
            foreach (FieldInfo field in fields)
                field.SetValue(null, field.FieldType.IsValueType ? Activator.CreateInstance(field.FieldType) : null);
            ScriptHost.MainThreadName = mainThreadName;
            waiting = RunAll(types);
        }

        // After the start hook has run again: the initializers that raised in Reset because they
        // need what the start sets up (the painter's pictures need the selected pack), run as
        // their first use after a start would run them.
        internal static void RunWaiting()
        {
            if (waiting != null)
                waiting = RunAll(waiting);
        }

        // Runs the initializers, those that raise again after the others until none more
        // succeeds, and gives back those that still raise. What those set before they raised
        // (a painter sets other classes' pictures) is set again by the ones that succeeded.
        static Type[] RunAll(Type[] all)
        {
            List<Type> pending = new List<Type>(all);
            List<Type> succeeded = new List<Type>();
            while (pending.Count != 0)
            {
                List<Type> failed = new List<Type>();
                foreach (Type type in pending)
                {
                    if (Run(type))
                        succeeded.Add(type);
                    else
                        failed.Add(type);
                }
                if (failed.Count == pending.Count)
                    break;
                pending = failed;
            }
            if (pending.Count != 0)
                foreach (Type type in succeeded)
                    Run(type);
            return pending.ToArray();
        }

        static bool Run(Type type)
        {
            try
            {
                type.TypeInitializer.Invoke(null, null);
                return true;
            }
            catch (TargetInvocationException)
            {
                return false;
            }
        }
    }
}
