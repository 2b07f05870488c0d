#pragma once
// Parsed programs into runtime programs: each sub-program text the device can use becomes a
// sub-program with its GPU program, vertex bindings and declared parameters.
namespace Quelvar
{
    class Program;
    class ShaderErrors;
    class SubProgram;
    struct ParserProgram;
    struct ParserSubProgram;

    // Null when the text is not for this device. A text the device could not build still gives a
    // sub-program (without GPU program), so that the program notes the failure.
    SubProgram* CreateSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors);
    // A program sized for the parsed sub-programs, each converted and added in order.
    Program* CreateProgram(const ParserProgram& parsed, ShaderErrors& errors);
}
