// The texts of the log and of CException, read from the sources: each is one
// line, ended by its line end, that begins with the function it comes from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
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

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        result.push_back(text.substr(start, end - start));
    result.push_back(text.substr(start));
    return result;
}

size_t indentOf(const std::string& line)
{
    return line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' ');
}

bool isName(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The qualified name before the first "(" of a function's head ("" for a
// class, struct, namespace or enumeration).
std::string headName(const std::string& head)
{
    const size_t paren = head.find('(');
    if (paren == std::string::npos || head.find("operator") != std::string::npos)
        return "";
    size_t end = paren;
    while (end > 0 && head[end - 1] == ' ')
        --end;
    size_t start = end;
    while (start > 0 && (isName(head[start - 1]) || head[start - 1] == ':' || head[start - 1] == '~'))
        --start;
    return head.substr(start, end - start);
}

// A function of the file: its qualified name, whether it is a free function
// (no member, no qualified head), and the lines of its body.
struct SFunction {
    std::string name;
    bool free;
    size_t first;
    size_t last;
};

// Every function whose body opens with a brace on a line of its own (the
// layout of every function here; lambdas and statements keep theirs on the
// line), members defined in a class body qualified with the class's name.
std::vector<SFunction> functionsOf(const std::vector<std::string>& code)
{
    std::vector<SFunction> functions;
    enum EKind { EK_BLOCK, EK_NAMESPACE, EK_CLASS, EK_FUNCTION };
    struct SOpen {
        std::string name;
        EKind kind;
        bool free;
        size_t first;
    };
    std::vector<SOpen> open;
    for (size_t n = 0; n < code.size(); ++n) {
        const std::string& line = code[n];
        const size_t indent = indentOf(line);
        const bool alone = line.compare(std::min(indent, line.size()), std::string::npos, "{") == 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"' || line[i] == '\'') {
                const char quote = line[i];
                for (++i; i < line.size() && line[i] != quote; ++i)
                    if (line[i] == '\\')
                        ++i;
            } else if (line[i] == '}' && !open.empty()) {
                if (open.back().kind == EK_FUNCTION)
                    functions.push_back({open.back().name, open.back().free, open.back().first, n});
                open.pop_back();
            } else if (line[i] == '{' && !alone) {
                open.push_back({"", EK_BLOCK, false, n});
            } else if (line[i] == '{') {
                // The head: back over its continuation lines to the one as
                // indented as the brace.
                size_t head = n - 1;
                while (head > 0 && indentOf(code[head]) > indent)
                    --head;
                std::string text;
                for (size_t h = head; h < n; ++h)
                    text += code[h] + " ";
                // A block of its own after a statement is no head.
                const size_t last = text.find_last_not_of(' ');
                const bool block = last == std::string::npos || text[last] == ';' || text[last] == '}';
                std::string name = block ? "" : headName(text);
                EKind kind = name.empty() ? EK_BLOCK : EK_FUNCTION;
                const size_t word = text.find_first_not_of(' ');
                for (const char* opener : {"class ", "struct ", "namespace "}) {
                    if (block || !name.empty() || text.compare(word, std::strlen(opener), opener) != 0)
                        continue;
                    size_t end = word + std::strlen(opener);
                    while (end < text.size() && isName(text[end]))
                        ++end;
                    name = text.substr(word + std::strlen(opener), end - word - std::strlen(opener));
                    kind = opener[0] == 'n' ? EK_NAMESPACE : EK_CLASS;
                }
                bool free = kind == EK_FUNCTION && name.find("::") == std::string::npos;
                if (kind != EK_BLOCK) {
                    for (auto it = open.rbegin(); it != open.rend(); ++it) {
                        if (it->kind == EK_CLASS && free)
                            free = false;
                        if ((it->kind == EK_CLASS || it->kind == EK_NAMESPACE) && !it->name.empty())
                            name = it->name + "::" + name;
                    }
                }
                open.push_back({name, kind, free, n});
            }
        }
    }
    return functions;
}

// The innermost function whose body holds line n; null outside any.
const SFunction* enclosing(const std::vector<SFunction>& functions, size_t n)
{
    const SFunction* found = nullptr;
    for (const SFunction& f : functions)
        if (f.first <= n && n <= f.last && (found == nullptr || f.first > found->first))
            found = &f;
    return found;
}

bool endsWithName(const std::string& qualified, const std::string& named)
{
    return qualified == named ||
           (qualified.size() > named.size() + 2 &&
            qualified.compare(qualified.size() - named.size() - 2, std::string::npos, "::" + named) == 0);
}

// Whether named, qualified at least by its class or namespace, is function;
// "C::C" and "C::~C" may be called "C::ctor" and "C::destructor".
bool sameFunction(const std::string& named, const std::string& function)
{
    if (endsWithName(function, named))
        return true;
    const size_t colons = function.rfind("::");
    if (colons == std::string::npos)
        return false;
    const std::string owner = function.substr(0, colons);
    const std::string member = function.substr(colons + 2);
    const std::string shortOwner = owner.substr(owner.rfind("::") == std::string::npos ? 0 : owner.rfind("::") + 2);
    return (member == shortOwner && endsWithName(owner + "::ctor", named)) ||
           (member == "~" + shortOwner && endsWithName(owner + "::destructor", named));
}

// The last part of a qualified name.
std::string shortName(const std::string& name)
{
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// Whether function calls helper, itself or through the file's other helpers.
bool calls(const std::vector<std::string>& code, const std::vector<SFunction>& functions, const SFunction& function,
           const std::string& helper, int depth)
{
    for (size_t n = function.first; n <= function.last; ++n) {
        const std::string& line = code[n];
        for (size_t at = line.find(helper + "("); at != std::string::npos; at = line.find(helper + "(", at + 1))
            if (at == 0 || (!isName(line[at - 1]) && line[at - 1] != ':'))
                return true;
    }
    if (depth == 0)
        return false;
    for (const SFunction& other : functions)
        if (other.free && other.name != helper && calls(code, functions, other, helper, 0) &&
            calls(code, functions, function, shortName(other.name), depth - 1))
            return true;
    return false;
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

// The faults found in one source file, one line each.
std::vector<std::string> logTextFaults(const std::string& file, const std::string& source)
{
    const std::string code = withoutComments(source);
    const std::vector<std::string> codeLines = lines(code);
    const std::vector<SFunction> functions = functionsOf(codeLines);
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
            const size_t line = static_cast<size_t>(std::count(code.begin(), code.begin() + at, '\n'));
            const std::string where = file + ":" + std::to_string(line + 1) + ": ";
            // A text made elsewhere, passed on as it is.
            if (text == "%s")
                continue;
            if (text.empty() || text.back() != '\n' || text.find('\n') != text.size() - 1)
                faults.push_back(where + "not one line ended by its line end: \"" + shown(text) + "\"");
            bool other = false;
            for (const char* prefix : OTHER_PREFIXES)
                other = other || text.compare(0, std::string(prefix).size(), prefix) == 0;
            if (other)
                continue;
            size_t end = 0;
            while (end < text.size() && (isName(text[end]) || text[end] == ':' || text[end] == '~'))
                ++end;
            // "C::f: ..." is "C::f" followed by a colon.
            if (end > 0 && text[end - 1] == ':' && (end < 2 || text[end - 2] != ':'))
                --end;
            const std::string named = text.substr(0, end);
            // A name the caller gives ("C::%s" or "%s ...").
            if (text.compare(end, 2, "%s") == 0 && (named.empty() || named.size() > 2))
                continue;
            const size_t colons = named.find("::");
            const bool qualified = colons != std::string::npos && colons > 0 && colons + 2 < named.size() &&
                                   (end == text.size() || std::strchr(" (:\n", text[end]) != nullptr);
            const SFunction* function = enclosing(functions, line);
            bool right = false;
            if (qualified && function != nullptr) {
                right = sameFunction(named, function->name);
                // A helper of the file is named after the class the file
                // serves ("C::helper"), or speaks for a function that calls it.
                if (!right && function->free) {
                    const std::string helper = shortName(function->name);
                    for (const SFunction& member : functions) {
                        const size_t colons = member.name.rfind("::");
                        right = right || (!member.free && colons != std::string::npos &&
                                          endsWithName(member.name.substr(0, colons) + "::" + helper, named));
                        right = right ||
                                (sameFunction(named, member.name) && calls(codeLines, functions, member, helper, 2));
                    }
                }
            }
            if (!right)
                faults.push_back(where + "does not begin with the name of " +
                                 (function != nullptr ? function->name : std::string("its function")) + ": \"" +
                                 shown(text) + "\"");
        }
    }
    return faults;
}

} // namespace

TEST(LogTexts, EveryTextIsOneLineThatNamesItsFunction)
{
    std::vector<std::string> faults;
    size_t files = 0;
    for (const char* folder : CODE_FOLDERS) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(zvtest::sourcePath(folder))) {
            const std::string path = entry.path().string();
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            ++files;
            for (const std::string& fault :
                 logTextFaults(path.substr(zvtest::sourcePath("").size()), zvtest::readFile(path)))
                faults.push_back(fault);
        }
    }
    EXPECT_GT(files, 100u);
    std::string report;
    for (const std::string& fault : faults)
        report += fault + "\n";
    if (!report.empty())
        ADD_FAILURE() << faults.size() << " texts to mend:\n" << report;
}

// The check finds what it looks for.
TEST(LogTexts, TheCheckFindsEachFault)
{
    const std::string source = "namespace\n"
                               "{\n"
                               "void helper()\n"
                               "{\n"
                               "    CLogger::log(0, \"CScreen::initGL said by its helper \\n\");\n"
                               "}\n"
                               "}\n"
                               "void CScreen::initGL(int w)\n"
                               "{\n"
                               "    helper();\n"
                               "    CLogger::log(3, \"CScreen::inigGL enabled \\n\");\n"
                               "    CLogger::log(0, \"CScreen::initGL no line end\");\n"
                               "    CLogger::log(0, \"CScreen::initGL too large \\n, drawn as nothing \\n\");\n"
                               "    throw CException(-13, \"CScreen::method Invalid bpp %d \\n\", bpp);\n"
                               "}\n"
                               "void CTrackEditor::undo()\n"
                               "{\n"
                               "    auto check = [&](int id) {\n"
                               "        if (id < 0)\n"
                               "            throw CException(-1, \"CWorldView::undo \"\n"
                               "                                 \"DRAW Command data invalid \\n\");\n"
                               "    };\n"
                               "    CLogger::log(0, \"%s\", passedOn);\n"
                               "    CLogger::log(0, \"CTrackEditor::undo fine \\n\");\n"
                               "}\n";
    const std::vector<std::string> expected = {
        "x.cpp:11: does not begin with the name of CScreen::initGL: \"CScreen::inigGL enabled \\n\"",
        "x.cpp:12: not one line ended by its line end: \"CScreen::initGL no line end\"",
        "x.cpp:13: not one line ended by its line end: \"CScreen::initGL too large \\n, drawn as nothing \\n\"",
        "x.cpp:14: does not begin with the name of CScreen::initGL: \"CScreen::method Invalid bpp %d \\n\"",
        "x.cpp:20: does not begin with the name of CTrackEditor::undo: \"CWorldView::undo DRAW Command data invalid "
        "\\n\"",
    };
    EXPECT_EQ(expected, logTextFaults("x.cpp", source));
}
