// The statistics protocol against a real peer: Python's xmlrpc.client
// (tests/platform/ksstatsclient/xmlrpc_peer.py) reads every kind of request
// text the library writes, and writes answers, ordinary and hostile, that the
// library's readers read; both sides are compared value by value. Texts pass
// through files, one Python run for each direction.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ksstatsclient/credentials.h"
#include "platform/ksstatsclient/indicator_ordenation.h"
#include "platform/ksstatsclient/ranking.h"
#include "platform/ksstatsclient/score.h"
#include "platform/ksstatsclient/server_request.h"
#include "platform/ksstatsclient/server_response.h"
#include "platform/ksstatsclient/web_minigame_list.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;
using zvtest::W;

namespace
{

const std::string EMOJI = "\xF0\x9F\x98\x80"; // U+1F600

// Printable ASCII stays as it is, while a quote, a backslash and every other byte become \x and
// two hex digits, so a text always fits on one line. For example, a, newline, b comes out as
// "a\x0ab". The loop variable is unsigned because a signed 0xC3 would be negative and print as
// ffffffc3.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two digits and the terminator.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out + "\"";
}

// A value in the form xmlrpc_peer.py prints Python's values in.
std::string canonical(const XmlRpcValue& value)
{
    // Each type handled here has its own mark, so values of different types never compare equal:
    // the integer 1 gives i:1 and true gives b:1. A type without a case yields its number in
    // brackets, which shows up as a mismatch message rather than a crash.
    switch (value.getType()) {
    case XMLRPC_TYPE_INT:
        return "i:" + std::to_string(XmlRpc::readInt(value));
    case XMLRPC_TYPE_BOOL:
        return std::string("b:") + (value.getBool() ? "1" : "0");
    case XMLRPC_TYPE_DOUBLE: {
        const double number = XmlRpc::readDouble(value);
        // The double is compared by its bits, not by a decimal text that could round. So 0.1 is
        // d:3fb999999999999a, and -0.0, which equals 0.0 for the == operator, still differs from
        // it as d:8000000000000000.
        uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
        return std::string("d:") + hex;
    }
    case XMLRPC_TYPE_STRING:
        return "s:" + quoted(XmlRpc::readString(value));
    case XMLRPC_TYPE_BASE64: {
        std::string hex = "B:";
        const std::string bytes = XmlRpc::readBase64(value).toString();
        for (unsigned char c : bytes) {
            // Two digits and the terminator; the leading zero is kept, so byte 0x0a gives 0a and
            // byte boundaries stay clear.
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", c);
            hex += digits;
        }
        return hex;
    }
    case XMLRPC_TYPE_NIL:
        return "nil";
    case XMLRPC_TYPE_DATETIME:
        return "t:" + value.getRawDateTime();
    // Items are written by recursion and joined with commas, so an array holding the text a, an
    // empty array and 5 becomes [s:"a",[],i:5]. Testing items for emptiness is enough to place the
    // commas, since no item is ever written as an empty text.
    case XMLRPC_TYPE_ARRAY: {
        std::string items;
        XmlRpc::forEachItem(value,
                            [&](const XmlRpcValue& item) { items += (items.empty() ? "" : ",") + canonical(item); });
        return "[" + items + "]";
    }
    default:
        return "(type " + std::to_string(value.getType()) + ")";
    }
}

// Replaces every occurrence from left to right. The search goes on behind the inserted text, so a
// replacement that contains the pattern is not replaced again. The pattern must not be empty: an
// empty one is found at every position, and the loop would keep inserting without end.
std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Python's reading of a line, with each U+1F600 read as U+FFFD instead.
std::string withReplacements(const std::string& line)
{
    // The line is already escaped, so the search is for the sixteen characters of the four \x
    // groups, not for four raw bytes. Other characters past the plane would stay as they are; a
    // test that uses one needs its own replacement here.
    return replaced(line, "\\xf0\\x9f\\x98\\x80", "\\xef\\xbf\\xbd");
}

// Runs the peer on the folder's files; each NAME.xml then has its NAME.read.
void runPeer(const zvtest::TempDir& folder)
{
    // env looks python3 up in the PATH, so the tests need an interpreter there. The folder is the
    // script's one argument.
    const zvtest::SProcessResult run = zvtest::runProcess(
        "/usr/bin/env", {"python3", zvtest::sourcePath("tests/platform/ksstatsclient/xmlrpc_peer.py"), folder.path()});
    // A fatal assertion returns from this function alone, not from the test that called it.
    // Callers therefore wrap the call in ASSERT_NO_FATAL_FAILURE; without it they would go on to
    // compare files that a failed run may not have written.
    ASSERT_EQ(0, run.status) << run.err;
}

std::string peerRead(const zvtest::TempDir& folder, const std::string& name)
{
    std::string line = folder.read(name + ".read");
    // One line end is dropped so that the rest can be compared directly with a text from
    // canonical(), which has none.
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

// Appends in the order given, without merging equal names, so the position of each value in a
// request can be foretold from the call.
CScore scoreOf(std::initializer_list<CValue> values)
{
    CScore score;
    for (const CValue& value : values)
        score.push_back(value);
    return score;
}

} // namespace

// Every case is filled, written to its own numbered file and then read by a single run of the
// peer. Two comparisons follow: Python's reading against the parameters held by the request, which
// tests the writer, and those parameters against literal values, which tests the function that
// filled them. The second is needed because a wrong parameter that is written faithfully would
// pass the first.
TEST(PythonPeer, ReadsEveryRequestAsItWasMade)
{
    CIndicatorOrdenation order;
    order.push_back(COrdenationPair(CIndicator("current_score"), COrdenationPair::EOM_DESC));
    order.push_back(COrdenationPair(CIndicator("time", "seconds", CIndicator::EV_FLOAT, CIndicator::EV_INTEGER),
                                    COrdenationPair::EOM_ASC));
    // Doubles that a short decimal form would spoil: 5e-324 is the smallest positive one,
    // 1.7976931348623157e308 the largest finite one, and 0.30000000000000004 needs all seventeen
    // digits to be told from 0.3. The negative zero checks that the sign is written even when the
    // number is zero.
    const CScore reals = scoreOf({
        CValue("", 0, 0.1, CIndicator("a")),
        CValue("", 0, 5e-324, CIndicator("b")),
        CValue("", 0, 1e-300, CIndicator("c")),
        CValue("", 0, 1.7976931348623157e308, CIndicator("d")),
        CValue("", 0, -0.0, CIndicator("e")),
        CValue("", 0, 0.30000000000000004, CIndicator("f")),
        CValue("", 0, -2.2250738585072014e-308, CIndicator("g")),
    });
    CScore profile;
    // Two values a level make 80, and the medal makes 81. The integers start at INT_MIN and the
    // medal holds INT_MAX, so both ends of the 32-bit range travel in one request.
    for (int level = 0; level < 40; ++level) {
        profile.push_back(CValue("", level * 1000, 0.0, CIndicator("best_level_" + std::to_string(level))));
        profile.push_back(CValue("", INT_MIN + level, 0.0, CIndicator("success_level_" + std::to_string(level))));
    }
    profile.push_back(CValue("gold", INT_MAX, 12.5, CIndicator("medal")));
    // Texts that XML can change on the way. A parser turns a raw carriage return, alone or before
    // a line feed, into a line feed, so "r\rr" arrives intact only when the return is written as a
    // character reference. The others try markup characters, the sequence ]]>, outer blanks,
    // characters of several bytes and a length of 300000.
    const std::vector<std::string> texts = {
        "",
        "plain",
        "a <b> & \"c\" ]]> 'd'",
        "\xC3\xB1 \xE2\x82\xAC \xC3\xBC",
        "line\r\nend\ttab\n",
        "r\rr",
        "  blanks  kept  ",
        "emoji " + EMOJI,
        std::string(300000, 'x'),
    };

    struct Case {
        const char* name;
        std::function<void(CServerRequest&)> fill;
        W expected; // the parameters as given, where the test states them
    };
    // An empty W states no expected parameters, and only the peer comparison is made for that
    // case. Unsigned arguments travel as signed 32-bit integers: 0xFFFFFFFFu is expected as -1 and
    // 0x80000000u as INT_MIN. The case notifyError has to stay second, because the last check of
    // the test reads its file as request1.
    const std::vector<Case> cases = {
        {"hello", [](CServerRequest& r) { r.setData_getServerHello(KSCommon::EP_LINUX_I386); }, W{"linux-i386"}},
        {"notifyError", [&](CServerRequest& r) { r.setData_notifyError(KSCommon::EP_WINDOWS_AMD64, texts); }, W{}},
        {"updateFileList",
         [](CServerRequest& r) { r.setData_getUpdateFileList(KSCommon::EP_MACOSX_AMD64, "1.2", 0xFFFFFFFFu); },
         W{"macosx-amd64", "1.2", -1}},
        {"authenticatePlayer", [](CServerRequest& r) { r.setData_authenticatePlayer("ann\r", "p <w> &"); },
         W{"ann\r", "p <w> &"}},
        {"playerInfo", [](CServerRequest& r) { r.setData_getPlayerInfo(); }, W{}},
        {"minigames", [](CServerRequest& r) { r.setData_getMinigames(KSCommon::EP_LINUX_AMD64); }, W{"linux-amd64"}},
        {"addScore reals", [&](CServerRequest& r) { r.setData_addMinigameScore("hash", reals); },
         W{"hash",
           W{W{"", 0, 0.1, "a"}, W{"", 0, 5e-324, "b"}, W{"", 0, 1e-300, "c"}, W{"", 0, 1.7976931348623157e308, "d"},
             W{"", 0, -0.0, "e"}, W{"", 0, 0.30000000000000004, "f"}, W{"", 0, -2.2250738585072014e-308, "g"}}}},
        {"setProfile", [&](CServerRequest& r) { r.setData_setMinigameProfile("hash", profile); }, W{}},
        {"getProfile", [](CServerRequest& r) { r.setData_getMinigameProfile("h\xC3\xA4sh"); }, W{"h\xC3\xA4sh"}},
        {"ranking", [&](CServerRequest& r) { r.setData_getMinigameRanking("hash", order, 1, 5); },
         W{"hash", W{W{W{"current_score"}, "DESC"}, W{W{"time", "seconds", "float", "integer"}, "ASC"}}, 1, 5}},
        {"ranking wrapping",
         [&](CServerRequest& r) { r.setData_getMinigameRanking("hash", CIndicatorOrdenation(), 0x80000000u, 7); },
         W{"hash", W{}, INT_MIN, 7}},
        {"rankingPosition", [&](CServerRequest& r) { r.setData_getMinigameRankingPosition("hash", order); }, W{}},
        {"downloadTicket", [](CServerRequest& r) { r.setData_requestDownloadTicket("file.zip"); }, W{"file.zip"}},
    };

    zvtest::TempDir folder;
    // The requests outlive the first loop, since their parameters are compared only after the peer
    // has run.
    std::vector<CServerRequest> requests(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].fill(requests[i]);
        const std::string text = requests[i].toXmlString();
        ASSERT_FALSE(text.empty()) << cases[i].name;
        folder.write("request" + std::to_string(i) + ".xml", text);
    }
    ASSERT_NO_FATAL_FAILURE(runPeer(folder));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const CServerRequest& request = requests[i];
        const std::string method = CProtocol::getInstance()->getMethodName(request.getRemoteMethod());
        // For the first case both sides read: call ksstats.getServerHello [s:"linux-i386"]
        EXPECT_EQ("call " + method + " " + canonical(request.getParamList()),
                  peerRead(folder, "request" + std::to_string(i)));
        // A case whose parameter list should really be empty cannot be stated this way: its W has
        // size zero too and is skipped.
        if (XmlRpc::arraySize(cases[i].expected) > 0) {
            EXPECT_EQ(canonical(cases[i].expected), canonical(request.getParamList()));
        }
    }
    // Characters past the Basic Multilingual Plane travel as U+FFFD.
    EXPECT_NE(std::string::npos, peerRead(folder, "request1").find("s:\"emoji \\xef\\xbf\\xbd\""));
}

namespace
{

// What the library makes of an answer.
enum EOutcome {
    EO_AS_PEER,     // read, equal to Python's reading, and of its method's shape
    EO_REPLACED,    // the same, each character past the plane as U+FFFD
    EO_REFUSED,     // the text refused: result code 1, message starting with detail
    EO_WRONG_VALUE, // read, but its method's reader throws code 4 with detail
    EO_FAULT,       // a fault: result code 1 with detail as its text
};

// The detail of a refusal is matched as a beginning, so an empty one accepts any message; for a
// fault or a wrong value the whole text must match. A wrong value's detail starts with the error
// code, as in "4 KSStatsClient::", because it is compared with a thrown error; a refusal's detail
// has no code, because it is compared with the message alone.
struct SAnswer {
    const char* name;
    CProtocol::ERemoteMethod method;
    std::string python; // a Python expression for dumps, or the XML text itself
    EOutcome outcome;
    std::string detail;
    std::string peer; // how Python's reading begins
};

} // namespace

// Each answer is written either as finished XML or as a Python expression that the peer turns into
// XML. After one run the library reads the same XML text that Python read, and the row's outcome
// decides which checks apply. Refusal by the library is tested apart from Python's reading, so a
// row can show a text that Python takes and the library does not.
TEST(PythonPeer, AnswersAreReadValueByValue)
{
    typedef CProtocol P;
    // The thirteen fields of one minigame without their brackets, so that a row can wrap them or
    // first change one of them, as "unknown platform" does by turning linux-i386 into plan9.
    const std::string minigame = "'Zarvoline', 'd', 'zarvoline', 0, 911, 'linux-i386', 'abc', 'z.xml', 'h', 10, "
                                 "'2026', 'log', -1";
    const std::string TOO_LONG = "XML-RPC text longer than the read limit";
    const std::string NOT_FINITE = "A <double> element that is not a finite decimal number";
    const std::string WEB_MINIGAME = "4 KSStatsClient::CWebMinigame::fromTXmlRpcValue() - Incorrect (4) xmlrpc value";
    // Wraps one value in a complete response. The prolog goes before the root element, the place
    // where XML allows a DOCTYPE. The methodResponse tag in the result is also what marks the row
    // as finished XML when the files are written.
    auto xml = [](const std::string& value, const std::string& prolog = "") {
        return "<?xml version='1.0'?>\n" + prolog + "<methodResponse>\n<params>\n<param>\n<value>" + value +
               "</value>\n</param>\n</params>\n</methodResponse>\n";
    };
    // Nested entities: a0 is two characters and each further level refers ten times to the one
    // below, so a4 would expand to 2 * 10^4 = 20000 characters. The row expects the declaration
    // itself to be refused, whatever its size.
    std::string bomb = "<!ENTITY a0 'ha'>";
    for (int level = 1; level <= 4; ++level)
        bomb += "<!ENTITY a" + std::to_string(level) + " '" +
                replaced(std::string(10, '.'), ".", "&a" + std::to_string(level - 1) + ";") + "'>";

    // Neighbouring rows differ on purpose. A struct of 20000 members is refused for being a
    // struct, while one of 40000 is refused for its length, so the length is checked first. Python
    // reads inf, nan and 1e400 where the library refuses them; 0x10 and the control character are
    // refused by both.
    const SAnswer answers[] = {
        // What the server answers.
        {"hello", P::ERM_GET_SERVER_HELLO, "[1, 2, 3]", EO_AS_PEER, "", "response"},
        {"notifyError", P::ERM_NOTIFY_ERROR, "[]", EO_AS_PEER, "", "response"},
        {"fileList", P::ERM_GET_UPDATE_FILE_LIST, "[['http://x/', 'sha256', [['data/a.png', 'a.png', '0f', 12]]]]",
         EO_AS_PEER, "", "response"},
        {"credentials", P::ERM_AUTHENTICATE_PLAYER, "[['ann', 'session', 'launcher']]", EO_AS_PEER, "", "response"},
        {"playerInfo", P::ERM_GET_PLAYER_INFO, "[['u', 'Ann', 'ann@x', 'p', Binary(b'QUJD'), 'png']]", EO_AS_PEER, "",
         "response"},
        {"minigames", P::ERM_GET_MINIGAMES, "[[[" + minigame + "]]]", EO_AS_PEER, "", "response"},
        {"addScore", P::ERM_ADD_MINIGAME_SCORE, "[]", EO_AS_PEER, "", "response"},
        {"profile", P::ERM_GET_MINIGAME_PROFILE,
         "[[['', 120, 0.0, 'current_score'], ['', 0, 12.5, 'time'], ['gold', 3, 0.1, 'medal']]]", EO_AS_PEER, "",
         "response"},
        {"ranking", P::ERM_GET_MINIGAME_RANKING,
         "[[[['current_score'], ['time', 'seconds', 'float', 'float']], [['ann', [['', 12, 0.0, 'current_score']]], "
         "['bob', []]]]]",
         EO_AS_PEER, "", "response"},
        {"rankingPosition", P::ERM_GET_MINIGAME_RANKING_POSITION, "[7]", EO_AS_PEER, "", "response"},
        {"downloadTicket", P::ERM_REQUEST_DOWNLOAD_TICKET, "[['f', 'http://x/f', 3, 'sha256', 'aa']]", EO_AS_PEER, "",
         "response"},
        {"reals", P::ERM_GET_MINIGAME_PROFILE,
         "[[['', 0, x, 'n%d' % i] for i, x in enumerate([5e-324, 1e-300, 0.1, 1.7976931348623157e+308, -0.0, "
         "2.2250738585072014e-308, 0.30000000000000004, 1e16, -123.456])]]",
         EO_AS_PEER, "", "response"},
        {"texts", P::ERM_GET_MINIGAME_PROFILE,
         "[[[s, 0, 0.0, 'n%d' % i] for i, s in enumerate(['<&>]]>', '\\u00f1\\u20ac', 'a\\r\\nb\\rc', "
         "'  spaced  ', '\\t', 'x' * 500000])]]",
         EO_AS_PEER, "", "response"},
        {"int extremes", P::ERM_GET_SERVER_HELLO, "[-2147483648, 2147483647, 0]", EO_AS_PEER, "", "response"},
        {"fault", P::ERM_GET_MINIGAME_PROFILE, "Fault(17, 'No such player')", EO_FAULT, "No such player", "fault"},
        // What a broken or hostile server answers.
        {"infinity", P::ERM_GET_MINIGAME_PROFILE, "[[['', 0, inf, 'time']]]", EO_REFUSED, NOT_FINITE, "response"},
        {"minus infinity", P::ERM_GET_MINIGAME_PROFILE, "[[['', 0, -inf, 'time']]]", EO_REFUSED, NOT_FINITE,
         "response"},
        {"NaN", P::ERM_GET_MINIGAME_PROFILE, "[[['', 0, nan, 'time']]]", EO_REFUSED, NOT_FINITE, "response"},
        {"emoji", P::ERM_GET_MINIGAME_RANKING,
         "[[[['current_score']], [['bob \\U0001F600', [['\\U0001F600', 12, 0.0, 'current_score']]]]]]", EO_REPLACED, "",
         "response"},
        {"fault emoji", P::ERM_GET_MINIGAME_RANKING, "Fault(3, 'No such player \\U0001F600')", EO_FAULT,
         "No such player \xEF\xBF\xBD", "fault"},
        {"struct", P::ERM_GET_MINIGAME_PROFILE, "[{'k%d' % i: 1 for i in range(20000)}]", EO_REFUSED,
         "A struct outside a fault", "response"},
        {"large struct", P::ERM_GET_MINIGAME_PROFILE, "[{'k%d' % i: 1 for i in range(40000)}]", EO_REFUSED, TOO_LONG,
         "response"},
        {"large array", P::ERM_GET_MINIGAME_PROFILE, "[[7] * 100000]", EO_REFUSED, TOO_LONG, "response"},
        {"deep", P::ERM_GET_MINIGAME_PROFILE, std::string(100, '[') + std::string(100, ']'), EO_REFUSED, "",
         "response"},
        {"control character", P::ERM_GET_MINIGAME_PROFILE, "[[['a\\x01b', 0, 0.0, 'n']]]", EO_REFUSED, "", "refused"},
        {"unknown platform", P::ERM_GET_MINIGAMES, "[[[" + replaced(minigame, "linux-i386", "plan9") + "]]]",
         EO_WRONG_VALUE, WEB_MINIGAME, "response"},
        {"boolean for int", P::ERM_GET_SERVER_HELLO, "[True, 2, 3]", EO_WRONG_VALUE,
         "4 KSStatsClient::CServerResponse::getData_getServerHello() - Incorrect xmlrpc value", "response"},
        {"nil", P::ERM_GET_MINIGAME_RANKING_POSITION, "[None]", EO_WRONG_VALUE,
         "4 KSStatsClient::CServerResponse::getData_getMinigameRankingPosition() - Incorrect xmlrpc value", "response"},
        {"date for text", P::ERM_AUTHENTICATE_PLAYER, "[[DateTime('20260101T10:11:12'), 's', 'l']]", EO_WRONG_VALUE,
         "4 KSStatsClient::CCredentials::fromTXmlRpcValue() - Incorrect xmlrpc value", "response"},
        {"bytes for text", P::ERM_AUTHENTICATE_PLAYER, "[[Binary(b'ann'), 's', 'l']]", EO_WRONG_VALUE,
         "4 KSStatsClient::CCredentials::fromTXmlRpcValue() - Incorrect xmlrpc value", "response"},
        // Texts that Python reads but does not write.
        {"white space", P::ERM_GET_SERVER_HELLO,
         xml("<array><data><value><int> 1 </int></value><value><i4>\n2\n</i4></value><value><int>\t3</int>"
             "</value></data></array>"),
         EO_AS_PEER, "", "response"},
        {"byte order mark", P::ERM_GET_MINIGAME_RANKING_POSITION,
         "\xEF\xBB\xBF" + xml("<array><data><value><int>7</int></value></data></array>"), EO_AS_PEER, "", "response"},
        {"references past the plane", P::ERM_GET_MINIGAME_PROFILE,
         xml("<array><data><value><array><data><value><array><data><value>&#x1F600;&#128512;</value>"
             "<value><int>1</int></value><value><double> 0.5 </double></value><value>n</value></data></array>"
             "</value></data></array></value></data></array>"),
         EO_REPLACED, "", "response"},
        {"1e400", P::ERM_GET_MINIGAME_PROFILE, xml("<double>1e400</double>"), EO_REFUSED, NOT_FINITE, "response"},
        {"infinity spelled out", P::ERM_GET_MINIGAME_PROFILE, xml("<double>infinity</double>"), EO_REFUSED, NOT_FINITE,
         "response"},
        {"hexadecimal", P::ERM_GET_MINIGAME_PROFILE, xml("<double>0x10</double>"), EO_REFUSED, NOT_FINITE, "refused"},
        {"entities", P::ERM_AUTHENTICATE_PLAYER,
         xml("<array><data><value><array><data><value>&a4;</value><value>s</value><value>l</value></data></array>"
             "</value></data></array>",
             "<!DOCTYPE methodResponse [" + bomb + "]>\n"),
         EO_REFUSED, "A DTD or entity declaration in an XML-RPC text", "response"},
    };

    zvtest::TempDir folder;
    for (size_t i = 0; i < sizeof answers / sizeof answers[0]; ++i) {
        // Both loops must build the same name from the index. Counting from 100 gives names of
        // equal length, starting with answer100.
        const std::string name = "answer" + std::to_string(100 + i);
        // A row counts as finished XML when it contains the tag; everything else is handed to the
        // peer as an expression. An expression that held this tag in one of its strings would be
        // taken for XML.
        const bool isText = answers[i].python.find("<methodResponse>") != std::string::npos;
        folder.write(name + (isText ? ".xml" : ".dump"), answers[i].python);
    }
    ASSERT_NO_FATAL_FAILURE(runPeer(folder));

    for (size_t i = 0; i < sizeof answers / sizeof answers[0]; ++i) {
        const SAnswer& a = answers[i];
        SCOPED_TRACE(a.name);
        const std::string name = "answer" + std::to_string(100 + i);
        const std::string peer = peerRead(folder, name);
        // Position 0 means the line begins with the expected word. The failure message is cut to
        // 200 characters because the row "texts" alone carries a string of 500000.
        EXPECT_EQ(0u, peer.find(a.peer)) << peer.substr(0, 200);
        // Read after the run, since for an expression row the XML file does not exist until the
        // peer has made it.
        const std::string text = folder.read(name + ".xml");
        CServerResponse response(P::ERM_UNKNOWN);
        // The response is built with the unknown method, and the one passed here replaces it. It
        // decides which reader testData() uses, and so which class or function a wrong value is
        // reported by.
        response.fromXmlString(text, a.method);
        const CException& result = response.getResultState();
        switch (a.outcome) {
        case EO_AS_PEER:
        case EO_REPLACED: {
            ASSERT_EQ(0, result.getErrorCode()) << result.getMessage();
            EXPECT_EQ("no exception", zvtest::thrownStatsError([&] { response.testData(); }));
            // The value the response holds, as its reader gives it.
            XmlRpcValue value;
            // The text is parsed a second time into a plain value, because testData() tells that
            // the shape is right but not what was read.
            ASSERT_TRUE(XmlRpc::parseResponseValue(text, value));
            // For a replaced row the expected side is Python's line after the exchange, so bob
            // followed by the emoji must come from the library as bob followed by \xef\xbf\xbd.
            EXPECT_EQ(a.outcome == EO_AS_PEER ? peer : withReplacements(peer), "response " + canonical(value));
            break;
        }
        case EO_REFUSED:
        case EO_FAULT:
            EXPECT_EQ(1, result.getErrorCode());
            // An empty detail is found at position 0 of any message, so rows such as "deep" check
            // the code alone.
            EXPECT_EQ(0u, result.getMessage().find(a.detail)) << result.getMessage();
            // The prefix test would let extra text pass, so a fault is compared in full. Fault 17
            // with "No such player" must give exactly that text under code 1; the server's own
            // number does not become the result code.
            if (a.outcome == EO_FAULT) {
                EXPECT_EQ(a.detail, result.getMessage());
            }
            // After a refusal or a fault there is no data to read, and trying to read it throws
            // code 4. The rest of the message is left open here.
            EXPECT_EQ("4 ", zvtest::thrownStatsError([&] { response.testData(); }).substr(0, 2));
            break;
        case EO_WRONG_VALUE:
            // The text itself was well formed, so the result state reports success. The mismatch
            // appears when the data is read, which means a caller that checks the result state
            // must still expect an exception from the reader.
            ASSERT_EQ(0, result.getErrorCode()) << result.getMessage();
            EXPECT_EQ(a.detail, zvtest::thrownStatsError([&] { response.testData(); }));
            break;
        }
    }
}
