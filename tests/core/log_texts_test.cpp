// The texts of the log and of CException, read from the sources: each is one
// line, ended by its line end, that begins with a class or namespace of the
// code (most with the function it comes from).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace
{

// The folders of the game's own code; the platform libraries have
// exceptions and texts of their own.
const char* const CODE_FOLDERS[] = {"core",       "media", "gui",     "states", "world",
                                    "worldfiles", "play",  "screens", "game",   "tools"};

// Texts that name no function: the GUI loader's, which say what element of
// a GUI file is wrong, and the tools' own, which name the program.
const char* const OTHER_PREFIXES[] = {"XMLWidget: ", "zarvoline-runner: ", "zarvoline-solution: ", "zarvoline-shots: "};

// Kept word for word as the game has always written them, though they
// begin with no class of the code.
const char* const KEPT_TEXTS[] = {"Error cargando %s(%d,%d) : %s\n",
                                  "Error cargando %s(%d,%d) : %s \n",
                                  "Error cargando XML de cadena (%d,%d) : %s \n",
                                  "player_Stats.unlocked_levels = %d    \n",
                                  "CProgressAni Target is null\n",
                                  "Stats::getScoreInt integer %s does not exist\n",
                                  "Could not open file %s %s \n"};

// The source with its comments blanked out, lines and strings kept.
std::string withoutComments(const std::string& text)
{
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '"' || out[i] == '\'') {
            const char quote = out[i];
            for (++i; i < out.size() && out[i] != quote && out[i] != '\n'; ++i)
                if (out[i] == '\\')
                    ++i;
        } else if (out.compare(i, 2, "//") == 0) {
            for (; i < out.size() && out[i] != '\n'; ++i)
                out[i] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            const size_t end = std::min(out.find("*/", i + 2), out.size() - 2) + 2;
            for (; i < end; ++i)
                if (out[i] != '\n')
                    out[i] = ' ';
            --i;
        }
    }
    return out;
}

bool isName(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The classes, structs and namespaces the code defines ("class C;" alone
// defines nothing).
std::set<std::string> definedNames(const std::string& source)
{
    const std::string code = withoutComments(source);
    std::set<std::string> names;
    for (const char* opener : {"class ", "struct ", "namespace "}) {
        for (size_t at = code.find(opener); at != std::string::npos; at = code.find(opener, at + 1)) {
            if (at > 0 && isName(code[at - 1]))
                continue;
            size_t end = at + std::strlen(opener);
            while (end < code.size() && code[end] == ' ')
                ++end;
            const size_t first = end;
            while (end < code.size() && isName(code[end]))
                ++end;
            size_t next = end;
            while (next < code.size() && std::isspace(static_cast<unsigned char>(code[next])))
                ++next;
            if (end > first && next < code.size() &&
                (code[next] == '{' || code[next] == ':' || code.compare(next, 6, "final ") == 0))
                names.insert(code.substr(first, end - first));
        }
    }
    return names;
}

// The string literal (adjacent ones joined) that starts at text[at], with
// its escapes read; at moves past it.
std::string readLiteral(const std::string& text, size_t& at)
{
    std::string value;
    while (at < text.size() && text[at] == '"') {
        for (++at; at < text.size() && text[at] != '"'; ++at) {
            if (text[at] != '\\') {
                value += text[at];
                continue;
            }
            const char escaped = text[++at];
            value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        }
        ++at;
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    }
    return value;
}

std::string shown(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Whether text begins with a name: "C::", "C:" or "C " of a class or
// namespace C of the code, a name the caller gives ("%s"), or is one of the
// texts that say no function.
bool named(const std::string& text, const std::set<std::string>& names)
{
    for (const char* prefix : OTHER_PREFIXES)
        if (text.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    for (const char* kept : KEPT_TEXTS)
        if (text == kept)
            return true;
    if (text.compare(0, 2, "%s") == 0)
        return true;
    size_t end = 0;
    while (end < text.size() && isName(text[end]))
        ++end;
    return end < text.size() && (text[end] == ':' || text[end] == ' ') && names.count(text.substr(0, end)) != 0;
}

// The faults found in one source file, one line each; names are the classes
// and namespaces of the code.
std::vector<std::string> logTextFaults(const std::string& file, const std::string& source,
                                       const std::set<std::string>& names)
{
    const std::string code = withoutComments(source);
    std::vector<std::string> faults;
    for (const char* call : {"CLogger::log(", "CException("}) {
        for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
            if (at > 0 && (isName(code[at - 1]) || code[at - 1] == ':'))
                continue;
            // The format: the second argument, when it is written out.
            size_t p = at + std::string(call).size();
            int depth = 0;
            for (; p < code.size() && !(depth == 0 && (code[p] == ',' || code[p] == ')')); ++p) {
                if (code[p] == '(')
                    ++depth;
                else if (code[p] == ')')
                    --depth;
            }
            if (p >= code.size() || code[p] != ',')
                continue;
            ++p;
            while (p < code.size() && std::isspace(static_cast<unsigned char>(code[p])))
                ++p;
            if (code[p] != '"')
                continue;
            const std::string text = readLiteral(code, p);
            // A text made elsewhere, passed on as it is.
            if (text == "%s")
                continue;
            const size_t line = static_cast<size_t>(std::count(code.begin(), code.begin() + at, '\n'));
            const std::string where = file + ":" + std::to_string(line + 1) + ": ";
            if (text.empty() || text.back() != '\n' || text.find('\n') != text.size() - 1)
                faults.push_back(where + "not one line ended by its line end: \"" + shown(text) + "\"");
            if (!named(text, names))
                faults.push_back(where + "does not begin with a class or namespace of the code: \"" + shown(text) +
                                 "\"");
        }
    }
    return faults;
}

// Every header and source of the game's own code, by its path in the tree.
std::vector<std::string> codeFiles()
{
    std::vector<std::string> files;
    for (const char* folder : CODE_FOLDERS) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(zvtest::sourcePath(folder))) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
                files.push_back(entry.path().string().substr(zvtest::sourcePath("").size()));
        }
    }
    return files;
}

} // namespace

TEST(LogTexts, EveryTextIsOneLineThatBeginsWithAName)
{
    const std::vector<std::string> files = codeFiles();
    EXPECT_GT(files.size(), 100u);
    std::set<std::string> names;
    for (const std::string& file : files) {
        const std::set<std::string> defined = definedNames(zvtest::readFile(zvtest::sourcePath(file)));
        names.insert(defined.begin(), defined.end());
    }
    std::vector<std::string> faults;
    for (const std::string& file : files)
        for (const std::string& fault : logTextFaults(file, zvtest::readFile(zvtest::sourcePath(file)), names))
            faults.push_back(fault);
    std::string report;
    for (const std::string& fault : faults)
        report += fault + "\n";
    if (!report.empty())
        ADD_FAILURE() << faults.size() << " texts to mend:\n" << report;
}

// The check finds what it looks for, and lets pass what it should.
TEST(LogTexts, TheCheckFindsEachFault)
{
    const std::string source = "namespace QVX\n"
                               "{\n"
                               "class FsManager;\n"
                               "}\n"
                               "class CScreen : public CBase\n"
                               "{\n"
                               "};\n"
                               "void CScreen::init(int bpp)\n"
                               "{\n"
                               "    CLogger::log(3, \"CScreen::initGL enabled \\n\");\n"
                               "    CLogger::log(0, \"CScreen::init no line end\");\n"
                               "    CLogger::log(0, \"CScreen::init too large \\n, drawn as nothing \\n\");\n"
                               "    throw CException(-13, \"Invalid bpp %d \\n\", bpp);\n"
                               "    throw CException(-13, \"CScren::init Invalid bpp %d \\n\", bpp);\n"
                               "    CLogger::log(0, \"FsManager::readString declared, not defined \\n\");\n"
                               "    throw CException(-1, \"CScreen::init \"\n"
                               "                         \"joined, without its line end\");\n"
                               "    CLogger::log(0, \"QVX::FsManager::readString in a namespace \\n\");\n"
                               "    CLogger::log(0, \"CScreen:init one colon \\n\");\n"
                               "    CLogger::log(0, \"CScreen:: no function \\n\");\n"
                               "    CLogger::log(0, \"CScreen says \\n\");\n"
                               "    CLogger::log(0, \"CScreen::%s named by the caller \\n\", where);\n"
                               "    CLogger::log(0, \"%s, drawn as nothing \\n\", reason);\n"
                               "    CLogger::log(0, \"%s\", passedOn);\n"
                               "    CLogger::log(0, \"Error cargando %s(%d,%d) : %s\\n\", f, r, c, d);\n"
                               "    CLogger::log(0, \"Error cargando %s\\n\", f);\n"
                               "    throw CException(-13, \"XMLWidget: Falta el parametro w\\n\");\n"
                               "}\n";
    const std::set<std::string> names = definedNames(source);
    EXPECT_EQ((std::set<std::string>{"CScreen", "QVX"}), names);
    const std::vector<std::string> expected = {
        "x.cpp:11: not one line ended by its line end: \"CScreen::init no line end\"",
        "x.cpp:12: not one line ended by its line end: \"CScreen::init too large \\n, drawn as nothing \\n\"",
        "x.cpp:15: does not begin with a class or namespace of the code: \"FsManager::readString declared, not "
        "defined \\n\"",
        "x.cpp:26: does not begin with a class or namespace of the code: \"Error cargando %s\\n\"",
        "x.cpp:13: does not begin with a class or namespace of the code: \"Invalid bpp %d \\n\"",
        "x.cpp:14: does not begin with a class or namespace of the code: \"CScren::init Invalid bpp %d \\n\"",
        "x.cpp:16: not one line ended by its line end: \"CScreen::init joined, without its line end\"",
    };
    EXPECT_EQ(expected, logTextFaults("x.cpp", source, names));
}
