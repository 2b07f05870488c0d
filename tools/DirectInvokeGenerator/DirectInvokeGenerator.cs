// Writes the assembly "MirelInvoke.dll" with one class, MirelInternal.DirectInvoke, whose static
// methods call managed code by address and hand back what it raised:
//
//   static Exception InvokeInstance(object target, IntPtr code)
//       calls the parameterless instance method compiled at `code` on `target`; returns the
//       exception it raised, or null.
//   static Exception InvokeInstanceBool(object target, IntPtr code, IntPtr result)
//       the same for a method returning bool; its answer is stored as one byte at `result`
//       (native memory).
//   static object InvokeInstanceObject(object target, IntPtr code, IntPtr raised)
//       the same for a method returning a reference; returns it, or the exception raised, in
//       which case one byte 1 is stored at `raised` (native memory).
//
// C# has no indirect call through a code address, so the method body is emitted as IL. The
// engine calls the compiled form of InvokeInstance directly; because the catch sits in managed
// code, no managed exception ever unwinds into the engine's frames.
//
// Usage: mono DirectInvokeGenerator.exe <output path of MirelInvoke.dll>
using System;
using System.IO;
using System.Reflection;
using System.Reflection.Emit;

static class DirectInvokeGenerator
{
    static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: DirectInvokeGenerator.exe <output.dll>");
            return 2;
        }
        string fullPath = Path.GetFullPath(args[0]);
        string fileName = Path.GetFileName(fullPath);
        var name = new AssemblyName(Path.GetFileNameWithoutExtension(fileName));
        name.Version = new Version(1, 0, 0, 0);

        AssemblyBuilder assembly = AppDomain.CurrentDomain.DefineDynamicAssembly(
            name, AssemblyBuilderAccess.Save, Path.GetDirectoryName(fullPath));
        ModuleBuilder module = assembly.DefineDynamicModule(name.Name, fileName);
        TypeBuilder type = module.DefineType("MirelInternal.DirectInvoke",
            TypeAttributes.Public | TypeAttributes.Abstract | TypeAttributes.Sealed | TypeAttributes.Class);

        MethodBuilder method = type.DefineMethod("InvokeInstance", MethodAttributes.Public | MethodAttributes.Static,
            typeof(Exception), new[] { typeof(object), typeof(IntPtr) });
        ILGenerator il = method.GetILGenerator();
        LocalBuilder raised = il.DeclareLocal(typeof(Exception));
        il.BeginExceptionBlock();
        il.Emit(OpCodes.Ldarg_0);
        il.Emit(OpCodes.Ldarg_1);
        il.EmitCalli(OpCodes.Calli, CallingConventions.HasThis, typeof(void), Type.EmptyTypes, null);
        il.BeginCatchBlock(typeof(Exception));
        il.Emit(OpCodes.Stloc, raised);
        il.EndExceptionBlock();
        il.Emit(OpCodes.Ldloc, raised);
        il.Emit(OpCodes.Ret);

        DefineInvokeInstanceBool(type);
        DefineInvokeInstanceObject(type);

        type.CreateType();
        assembly.Save(fileName);
        return 0;
    }

    static void DefineInvokeInstanceBool(TypeBuilder type)
    {
        MethodBuilder method = type.DefineMethod("InvokeInstanceBool", MethodAttributes.Public | MethodAttributes.Static,
            typeof(Exception), new[] { typeof(object), typeof(IntPtr), typeof(IntPtr) });
        ILGenerator il = method.GetILGenerator();
        LocalBuilder raised = il.DeclareLocal(typeof(Exception));
        il.BeginExceptionBlock();
        il.Emit(OpCodes.Ldarg_2);
        il.Emit(OpCodes.Ldarg_0);
        il.Emit(OpCodes.Ldarg_1);
        il.EmitCalli(OpCodes.Calli, CallingConventions.HasThis, typeof(bool), Type.EmptyTypes, null);
        il.Emit(OpCodes.Stind_I1);
        il.BeginCatchBlock(typeof(Exception));
        il.Emit(OpCodes.Stloc, raised);
        il.EndExceptionBlock();
        il.Emit(OpCodes.Ldloc, raised);
        il.Emit(OpCodes.Ret);
    }

    static void DefineInvokeInstanceObject(TypeBuilder type)
    {
        MethodBuilder method = type.DefineMethod("InvokeInstanceObject", MethodAttributes.Public | MethodAttributes.Static,
            typeof(object), new[] { typeof(object), typeof(IntPtr), typeof(IntPtr) });
        ILGenerator il = method.GetILGenerator();
        LocalBuilder result = il.DeclareLocal(typeof(object));
        il.BeginExceptionBlock();
        il.Emit(OpCodes.Ldarg_0);
        il.Emit(OpCodes.Ldarg_1);
        il.EmitCalli(OpCodes.Calli, CallingConventions.HasThis, typeof(object), Type.EmptyTypes, null);
        il.Emit(OpCodes.Stloc, result);
        il.BeginCatchBlock(typeof(Exception));
        il.Emit(OpCodes.Stloc, result);
        il.Emit(OpCodes.Ldarg_2);
        il.Emit(OpCodes.Ldc_I4_1);
        il.Emit(OpCodes.Stind_I1);
        il.EndExceptionBlock();
        il.Emit(OpCodes.Ldloc, result);
        il.Emit(OpCodes.Ret);
    }
}
