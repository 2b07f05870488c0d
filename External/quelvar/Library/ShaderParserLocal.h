#pragma once
// Internals shared by the generated scanner and parser and the parse driver. One parse runs at a
// time; all of this is process-wide state of that parse.
#include <cstddef>
#include <string>

namespace Quelvar
{
    class ShaderErrors;

    // The scanner (ShaderLanguageScanner.l).
    // False when the copy of the text cannot be made.
    bool StartScanning(const char* text, size_t length);
    void FinishScanning();
    int GetCurrentLine();

    // Adds "Parse error: " + message with the current line, as an error.
    void ReportParseError(const char* message);
    // Adds a message with the current line and no prefix (the #warning and #error directives).
    void ReportDirectiveMessage(const std::string& message, bool warning);
    ShaderErrors& GetParseErrors();

    // Token texts live in the parse's string arena until released or until the parse ends.
    char* CopyTokenText(const char* text, size_t length);
    void ReleaseTokenText(char* text);
}

// The generated parser's entry point and the scanner it reads.
int quelvar_yyparse();
int quelvar_yylex();
void quelvar_yyerror(const char* message);
