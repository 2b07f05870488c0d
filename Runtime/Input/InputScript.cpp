/*
 * Converts input scripts between text and event lists. LoadInputScript reads the file and hands
 * its text to ParseInputScript, which goes line by line: ParseLine takes a line apart with a
 * LineReader and says what it expected, and the caller adds path and line number to form the
 * error. The resulting events have frames that never decrease. FormatInputScriptEvent goes the
 * other way and writes one event as a line, quoting where the parser would otherwise misread it.
 * Key names come from the input manager's table in both directions.
 */
#include "Runtime/Input/InputScript.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "Runtime/Utilities/UTF8.h"

#include <climits>
#include <cstdlib>
#include <cerrno>
#include <sstream>

namespace
{
    constexpr int kMaxFinger = 9999;
    // Window coordinates beyond this are certainly outside any window; they are refused here so
    // that the numbers stay small, and ones closer in are checked against the window on replay.
    constexpr int kMaxCoordinate = 1000000;

    bool IsSpace(char c)
    {
        // std::getline leaves the '\r' of a Windows line end in the line; counting it as a space
        // lets such scripts parse.
        return c == ' ' || c == '\t' || c == '\r';
    }

    // One line being read: the cursor, and the first error with what was expected there.
    class LineReader
    {
    public:
        // Keeps a reference to the line, so the string has to outlive the reader and must not be a
        // temporary.
        LineReader(const std::string& line) : m_Line(line) {}

        void SkipSpaces()
        {
            while (m_At < m_Line.size() && IsSpace(m_Line[m_At]))
                ++m_At;
        }

        // Nothing but spaces and a comment left.
        bool AtEnd()
        {
            // Moves the cursor as a side effect. RemainingWords relies on this: after a false
            // result the cursor is on a character that Word will take, so its loop always
            // advances.
            SkipSpaces();
            return m_At >= m_Line.size() || m_Line[m_At] == '#';
        }

        // The next word: up to a space or a comment.
        std::string Word()
        {
            SkipSpaces();
            const size_t start = m_At;
            // A '#' ends a word even in its middle, so up#note reads as up.
            while (m_At < m_Line.size() && !IsSpace(m_Line[m_At]) && m_Line[m_At] != '#')
                ++m_At;
            return m_Line.substr(start, m_At - start);
        }

        // The words up to the end of the line (before a comment).
        std::vector<std::string> RemainingWords()
        {
            std::vector<std::string> words;
            while (!AtEnd())
                words.push_back(Word());
            return words;
        }

        // A quoted text with the escapes \" \\ \n \t; false when there is none or it is not closed.
        bool Quoted(std::string& text)
        {
            SkipSpaces();
            if (m_At >= m_Line.size() || m_Line[m_At] != '"')
                return false;
            text.clear();
            // Runs on its own index and moves the cursor only once the closing quote is found. A
            // '#' inside the quotes is ordinary text.
            for (size_t i = m_At + 1; i < m_Line.size(); ++i)
            {
                const char c = m_Line[i];
                if (c == '"')
                {
                    m_At = i + 1;
                    return true;
                }
                if (c != '\\')
                {
                    text += c;
                    continue;
                }
                // A backslash at the very end of the line has nothing to escape, so the text
                // counts as not closed.
                if (++i >= m_Line.size())
                    return false;
                switch (m_Line[i])
                {
                case '"': text += '"'; break;
                case '\\': text += '\\'; break;
                case 'n': text += '\n'; break;
                case 't': text += '\t'; break;
                default: return false;
                }
            }
            return false;
        }

        // The rest of the line from the cursor, for messages.
        std::string Rest() const { return m_Line.substr(m_At < m_Line.size() ? m_At : m_Line.size()); }

    private:
        const std::string& m_Line;
        size_t m_At = 0;
    };

    bool ParseInteger(const std::string& word, long minimum, long maximum, int& value)
    {
        // strtol would accept leading spaces and a plus sign, which are refused here. A lone '-'
        // gets past this test but fails below, because strtol then leaves end at the start of the
        // word.
        if (word.empty() || (word[0] != '-' && (word[0] < '0' || word[0] > '9')))
            return false;
        char* end = nullptr;
        errno = 0;
        const long parsed = std::strtol(word.c_str(), &end, 10);
        // errno catches numbers too large for a long, and the test on end refuses trailing
        // characters, as in 12px. value is written only on success.
        if (errno != 0 || *end != '\0' || parsed < minimum || parsed > maximum)
            return false;
        value = static_cast<int>(parsed);
        return true;
    }

    // Joins the words from index from up to, but not including, to. Single spaces go between them,
    // so a key name matches however many spaces or tabs the script has there.
    std::string Joined(const std::vector<std::string>& words, size_t from, size_t to)
    {
        std::string text;
        for (size_t i = from; i < to; ++i)
            text += (i == from ? "" : " ") + words[i];
        return text;
    }

    // The text inside quotes, with its escapes, as FormatInputScriptEvent writes it.
    std::string QuotedText(const std::string& text)
    {
        // Escapes the same four characters that LineReader::Quoted turns back. The newline matters
        // most, since an event has to stay on one line.
        std::string quoted = "\"";
        for (char c : text)
        {
            switch (c)
            {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\n': quoted += "\\n"; break;
            case '\t': quoted += "\\t"; break;
            default: quoted += c; break;
            }
        }
        return quoted + "\"";
    }

    // Parses one line that is not blank or a comment. Fills what with what was expected and
    // found with the text that was there instead when it does not parse.
    bool ParseLine(const std::string& line, InputScriptEvent& event, std::string& what, std::string& found)
    {
        // event may be partly filled when a later check fails, so it is usable only after a true
        // result.
        LineReader reader(line);
        const std::string frame = reader.Word();
        if (!ParseInteger(frame, 1, INT_MAX, event.frame))
        {
            what = "a frame number of at least 1";
            found = frame;
            return false;
        }
        const std::string name = reader.Word();
        if (name == "down" || name == "move" || name == "up")
        {
            event.kind = name == "down" ? InputScriptEvent::kTouchDown : name == "move" ? InputScriptEvent::kTouchMove : InputScriptEvent::kTouchUp;
            const std::vector<std::string> words = reader.RemainingWords();
            // The count is tested first, which makes the three index accesses valid. Negative
            // coordinates are accepted here.
            if (words.size() != 3 || !ParseInteger(words[0], 0, kMaxFinger, event.finger) ||
                !ParseInteger(words[1], -kMaxCoordinate, kMaxCoordinate, event.x) ||
                !ParseInteger(words[2], -kMaxCoordinate, kMaxCoordinate, event.y))
            {
                what = "'" + name + " <finger 0-9999> <x> <y>' with whole numbers";
                found = line;
                return false;
            }
            return true;
        }
        if (name == "key")
        {
            // The name may have spaces ("left shift"), or be quoted: "#" would start a comment.
            std::string keyName;
            std::vector<std::string> words;
            reader.SkipSpaces();
            // An empty rest simply does not match, so a line that ends after "key" goes to the
            // other branch and is reported below.
            if (reader.Rest().compare(0, 1, "\"") == 0)
            {
                if (!reader.Quoted(keyName))
                {
                    what = "a closed quoted key name";
                    found = line;
                    return false;
                }
                words = reader.RemainingWords();
                // Puts the name in front as a single word, so that the check below can treat both
                // forms alike, with down or up as the last word.
                words.insert(words.begin(), keyName);
            }
            else
            {
                words = reader.RemainingWords();
                // All words but the last form the name: "left shift down" gives the name "left
                // shift" and the state "down". With fewer than two words the name stays empty and
                // the check below rejects the line.
                if (words.size() >= 2)
                    keyName = Joined(words, 0, words.size() - 1);
            }
            if (words.size() < 2 || (words.back() != "down" && words.back() != "up"))
            {
                what = "'key <name> down|up'";
                found = line;
                return false;
            }
            event.kind = InputScriptEvent::kKey;
            event.down = words.back() == "down";
            event.keyCode = StringToKey(keyName);
            // StringToKey gives 0 for a name it does not know, so 0 cannot be used as a key here.
            if (event.keyCode == 0)
            {
                what = "a key name of the input manager (\"return\", \"up\", \"f2\", \"a\", \"left shift\")";
                found = keyName;
                return false;
            }
            return true;
        }
        if (name == "text")
        {
            event.kind = InputScriptEvent::kText;
            // The order matters: Quoted moves the cursor past the closing quote, and only then can
            // AtEnd refuse whatever follows other than a comment.
            if (!reader.Quoted(event.text) || !reader.AtEnd())
            {
                what = "'text \"<text>\"' with the text in double quotes (escapes \\\" \\\\ \\n \\t)";
                found = line;
                return false;
            }
            // Checked after the escapes are resolved, on the bytes that the event will carry.
            if (!IsValidUTF8(event.text.data(), event.text.size()))
            {
                what = "UTF-8 text";
                found = line;
                return false;
            }
            return true;
        }
        if (name == "screenshot" || name == "quit")
        {
            event.kind = name == "screenshot" ? InputScriptEvent::kScreenshot : InputScriptEvent::kQuit;
            if (!reader.AtEnd())
            {
                what = "nothing after '" + name + "'";
                found = reader.Rest();
                return false;
            }
            return true;
        }
        what = "down, move, up, key, text, screenshot or quit after the frame";
        found = name;
        return false;
    }
}

bool ParseInputScript(const std::string& text, const std::string& path, InputScript& script, std::string& error,
                      std::vector<std::string>& warnings)
{
    // Results are gathered in locals, so a bad line leaves script and warnings as they were and
    // sets only error.
    InputScript parsed;
    parsed.path = path;
    std::vector<std::string> lineWarnings;
    // Frames start at 1, so a lastFrame of 0 lets the first event through.
    int lineNumber = 0, lastFrame = 0, lastFrameLine = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        // Blank and comment lines are counted too, which keeps the numbers in messages in step
        // with the file.
        ++lineNumber;
        LineReader blank(line);
        if (blank.AtEnd())
            continue;
        InputScriptEvent event;
        std::string what, found;
        if (!ParseLine(line, event, what, found))
        {
            error = FormatString("%s line %d: expected %s, not '%s'", path.c_str(), lineNumber, what.c_str(), found.c_str());
            return false;
        }
        event.line = lineNumber;
        // Only a step backwards is dropped; events of the same frame are kept in script order.
        // With frames 5, 3, 5 the second event gives a warning and the third is kept, because
        // lastFrame is still 5.
        if (event.frame < lastFrame)
        {
            lineWarnings.push_back(FormatString("%s line %d: frame %d has passed when it is read (line %d is at frame %d); the event is ignored",
                                                path.c_str(), lineNumber, event.frame, lastFrameLine, lastFrame));
            continue;
        }
        lastFrame = event.frame;
        lastFrameLine = lineNumber;
        parsed.events.push_back(std::move(event));
    }
    script = std::move(parsed);
    warnings.insert(warnings.end(), lineWarnings.begin(), lineWarnings.end());
    return true;
}

bool LoadInputScript(const std::string& path, InputScript& script, std::string& error, std::vector<std::string>& warnings)
{
    std::string text;
    // script and warnings are untouched when the file cannot be read.
    if (!ReadFileToString(path, text))
    {
        error = "cannot read the input script " + path;
        return false;
    }
    return ParseInputScript(text, path, script, error, warnings);
}

std::string FormatInputScriptEvent(const InputScriptEvent& event)
{
    const std::string frame = std::to_string(event.frame);
    switch (event.kind)
    {
    case InputScriptEvent::kTouchDown:
    case InputScriptEvent::kTouchMove:
    case InputScriptEvent::kTouchUp:
    {
        const char* phase = event.kind == InputScriptEvent::kTouchDown ? "down" : event.kind == InputScriptEvent::kTouchMove ? "move" : "up";
        return FormatString("%s %s %d %d %d", frame.c_str(), phase, event.finger, event.x, event.y);
    }
    case InputScriptEvent::kKey:
    {
        const std::string name = KeyToString(event.keyCode);
        // Unquoted, a '#' would start a comment and a leading '"' would open a quoted name.
        // Pressing key code 35 in frame 7 is therefore written as 7 key "#" down.
        const bool quote = name.find_first_of("#\"\\") != std::string::npos;
        return frame + " key " + (quote ? QuotedText(name) : name) + (event.down ? " down" : " up");
    }
    case InputScriptEvent::kText:
        return frame + " text " + QuotedText(event.text);
    case InputScriptEvent::kScreenshot:
        return frame + " screenshot";
    case InputScriptEvent::kQuit:
        return frame + " quit";
    }
    // Reached only by a kind that none of the cases handles.
    return frame + " quit";
}
