using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // The arguments of the keyboard's native constructor, passed as one record by value: the two
    // texts, then the keyboard type and the four flags as 32-bit words (1 or 0).
    [StructLayout(LayoutKind.Sequential)]
    struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        public string text;
        public string textPlaceholder;
        public uint keyboardType;
        public uint autocorrection;
        public uint multiline;
        public uint secure;
        public uint alert;
    }

    // The on-screen keyboard, opened for text entry. The text and the done flag belong to the
    // platform's one keyboard, so every keyboard object reads the same. The object owns its
    // native keyboard (m_Ptr) until Destroy, which its finaliser calls.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class TouchScreenKeyboard
    {
#pragma warning disable 0649
        internal IntPtr m_Ptr;
#pragma warning restore 0649

        // Opens the keyboard at once. A negative keyboard type raises OverflowException before
        // anything opens.
        public TouchScreenKeyboard(string text, int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            TouchScreenKeyboard_InternalConstructorHelperArguments arguments = new TouchScreenKeyboard_InternalConstructorHelperArguments();
            arguments.text = text;
            arguments.keyboardType = Convert.ToUInt32(keyboardType);
            arguments.autocorrection = autocorrection ? 1u : 0u;
            arguments.multiline = multiline ? 1u : 0u;
            arguments.secure = secure ? 1u : 0u;
            arguments.alert = alert ? 1u : 0u;
            arguments.textPlaceholder = textPlaceholder;
            TouchScreenKeyboard_InternalConstructorHelper(arguments);
        }

        ~TouchScreenKeyboard()
        {
            Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboard_InternalConstructorHelperArguments arguments);

        // Frees the native keyboard; a keyboard on screen stays shown. Harmless twice.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Destroy();

        public static TouchScreenKeyboard Open(string text, int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            return new TouchScreenKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
        }

        public static TouchScreenKeyboard Open(string text, int keyboardType, bool autocorrection, bool multiline, bool secure)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, false, "");
        }

        // The keyboard's current text; "" once the native keyboard is gone, and setting then does
        // nothing.
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Hides the text field shown above the keyboard.
        public static extern bool hideInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The user finished the text (return or done); false once the native keyboard is gone.
        public extern bool done
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
