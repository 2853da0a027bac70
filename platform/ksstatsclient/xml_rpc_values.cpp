/*
 * Wraps the C library's values in functions that throw CException when the library fails, and
 * turns whole XML-RPC texts into values and back. A text to be read passes screenText first, is
 * parsed with a 0 in each double element, and gets its real numbers back from putBackReals last.
 * Writing walks the value recursively through writeValue, which formats reals, texts and
 * containers itself and leaves other types to the library. The parse and serialize functions
 * answer a refusal with false and then leave the value or text they were given as it was.
 */
#include "platform/ksstatsclient/xml_rpc_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/kscommon/binary_data.h"
#include "platform/kscommon/utf8.h"
#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_screen.h"

namespace KSStatsClient
{
namespace XmlRpc
{

namespace
{

// An initialised error environment, cleaned on every path.
class CEnv
{
public:
    CEnv() { xmlrpc_env_init(&m_env); }
    ~CEnv() { xmlrpc_env_clean(&m_env); }
    CEnv(const CEnv&) = delete;
    CEnv& operator=(const CEnv&) = delete;

    // The library expects an environment without a fault on entry, so check it after a call before
    // passing it to the next one.
    xmlrpc_env* get() { return &m_env; }
    bool failed() const { return m_env.fault_occurred != 0; }
    // The fault text goes in as the argument of %s and not as the format, so a percent sign in it
    // is not taken for a conversion.
    void throwIfFailed() const
    {
        if (failed())
            throw CException(CException::EEC_GENERAL, "KSStatsClient::XmlRpc - %s",
                             m_env.fault_string != nullptr ? m_env.fault_string : "");
    }

private:
    xmlrpc_env m_env;
};

const char* const NOT_FINITE = "A real number that is not finite";
const char* const NOT_XML_TEXT = "A text with a character that XML 1.0 cannot hold";
const char* const NO_PARAMETER_ARRAY = "Call parameters that are not an array";

// The writer's refusals, thrown as the library's failures are.
void refuse(const char* reason)
{
    throw CException(CException::EEC_GENERAL, "KSStatsClient::XmlRpc - %s", reason);
}

// Takes over the reference that a library constructor returned.
XmlRpcValue adopt(CEnv& env, xmlrpc_value* value)
{
    // Checked before wrapping, because after a fault there is no reference to take over. This
    // works only when env is the environment the constructor was called with.
    env.throwIfFailed();
    return XmlRpcValue(value, XmlRpcValue::CONSUME_REFERENCE);
}

// text with every byte that is not part of a well-formed UTF-8 sequence, and
// every character the library cannot hold (past U+FFFD: it keeps texts in
// 16-bit units), replaced by U+FFFD.
std::string libraryUtf8(const std::string& text)
{
    static const char REPLACEMENT[] = "\xEF\xBF\xBD";
    std::string result;
    size_t copied = 0; // text before this offset is in result or replaced
    size_t at = 0;
    while (at < text.size()) {
        uint32_t codePoint = 0;
        size_t length = 0;
        const bool wellFormed = KSCommon::decodeUtf8(text, at, codePoint, length);
        // U+FFFE and U+FFFF are refused here too, although they fit in 16 bits.
        if (wellFormed && codePoint <= 0xFFFD) {
            at += length;
            continue;
        }
        result.append(text, copied, at - copied).append(REPLACEMENT);
        // After a malformed byte the scan resumes at the very next one, so the two bytes FF FE
        // become two replacement characters, while a well-formed four-byte character becomes one.
        at += wellFormed ? length : 1;
        copied = at;
    }
    // The offset moves only when something is replaced, and then by at least one byte, so 0 means
    // the text went through unchanged.
    if (copied == 0)
        return text;
    return result.append(text, copied, std::string::npos);
}

// The library raises a fault when the value has another type, so reading a string as an int throws
// instead of returning the initial 0.
template <typename T> T readScalar(void (*reader)(xmlrpc_env*, const xmlrpc_value*, T*), const XmlRpcValue& value)
{
    CEnv env;
    T number = 0;
    reader(env.get(), value.borrowReference(), &number);
    env.throwIfFailed();
    return number;
}

} // namespace

bool isArray(const XmlRpcValue& value)
{
    return value.getType() == XMLRPC_TYPE_ARRAY;
}

bool isArrayOf(const XmlRpcValue& value, std::initializer_list<xmlrpc_type> types)
{
    // The size test keeps the index below within the array. The isArray test is still needed:
    // arraySize gives 0 for a non-array, which would otherwise match an empty list of types.
    if (arraySize(value) != types.size() || !isArray(value))
        return false;
    size_t index = 0;
    for (xmlrpc_type type : types) {
        if (arrayItem(value, index++).getType() != type)
            return false;
    }
    return true;
}

size_t arraySize(const XmlRpcValue& value)
{
    if (!isArray(value))
        return 0;
    CEnv env;
    int size = xmlrpc_array_size(env.get(), value.borrowReference());
    env.throwIfFailed();
    return size < 0 ? 0 : static_cast<size_t>(size);
}

// An index past the end is a library fault and throws. The library hands out a counted reference,
// so the item outlives the array it came from.
XmlRpcValue arrayItem(const XmlRpcValue& array, size_t index)
{
    CEnv env;
    xmlrpc_value* item = nullptr;
    xmlrpc_array_read_item(env.get(), array.borrowReference(), static_cast<unsigned int>(index), &item);
    return adopt(env, item);
}

// With [a, b, c] and first 1 the result is [b, c]. A first at or past the size, or a value that is
// not an array, gives an empty array.
XmlRpcValue arrayTail(const XmlRpcValue& array, size_t first)
{
    XmlRpcValue tail = makeArray();
    for (size_t i = first, n = arraySize(array); i < n; ++i)
        append(tail, arrayItem(array, i));
    return tail;
}

std::string readString(const XmlRpcValue& value)
{
    CEnv env;
    size_t length = 0;
    const char* text = nullptr;
    // The length is returned separately, so a NUL inside the text does not cut it short. The
    // buffer belongs to the caller and must be freed once copied.
    xmlrpc_read_string_lp(env.get(), value.borrowReference(), &length, &text);
    env.throwIfFailed();
    std::string result(text, length);
    std::free(const_cast<char*>(text));
    return result;
}

int readInt(const XmlRpcValue& value)
{
    return readScalar<int>(xmlrpc_read_int, value);
}

double readDouble(const XmlRpcValue& value)
{
    return readScalar<double>(xmlrpc_read_double, value);
}

std::string stringAt(const XmlRpcValue& array, size_t index)
{
    return readString(arrayItem(array, index));
}

int intAt(const XmlRpcValue& array, size_t index)
{
    return readInt(arrayItem(array, index));
}

double doubleAt(const XmlRpcValue& array, size_t index)
{
    return readDouble(arrayItem(array, index));
}

KSCommon::CBinaryData readBase64(const XmlRpcValue& value)
{
    CEnv env;
    size_t length = 0;
    const unsigned char* bytes = nullptr;
    xmlrpc_read_base64(env.get(), value.borrowReference(), &length, &bytes);
    env.throwIfFailed();
    // The length is narrowed to 32 bits below, so a longer item is refused rather than cut. The
    // buffer has to be freed on this path as well.
    if (length > 0xFFFFFFFFu) {
        std::free(const_cast<unsigned char*>(bytes));
        throw CException(CException::EEC_GENERAL, "KSStatsClient::XmlRpc - base64 item too large");
    }
    KSCommon::CBinaryData copy(const_cast<unsigned char*>(bytes), static_cast<uint32_t>(length), false, true);
    std::free(const_cast<unsigned char*>(bytes));
    return copy;
}

XmlRpcValue makeArray(std::initializer_list<XmlRpcValue> items)
{
    CEnv env;
    XmlRpcValue array = adopt(env, xmlrpc_array_new(env.get()));
    for (const XmlRpcValue& item : items)
        append(array, item);
    return array;
}

XmlRpcValue makeString(const std::string& text)
{
    CEnv env;
    const std::string valid = libraryUtf8(text);
    // This variant keeps carriage returns; the library's plain string constructor would turn them
    // into line feeds. writeEscaped later writes each as a character reference so that it also
    // survives the reader.
    return adopt(env, xmlrpc_string_new_lp_cr(env.get(), valid.size(), valid.data()));
}

XmlRpcValue makeInt(int number)
{
    CEnv env;
    return adopt(env, xmlrpc_int_new(env.get(), number));
}

XmlRpcValue makeDouble(double number)
{
    CEnv env;
    return adopt(env, xmlrpc_double_new(env.get(), number));
}

XmlRpcValue makeBase64(const KSCommon::CBinaryData& bytes)
{
    static const unsigned char none = 0;
    CEnv env;
    // Empty data passes the address of a dummy byte with size 0, so the library gets a real
    // pointer whatever getData returns then.
    return adopt(env, xmlrpc_base64_new(env.get(), bytes.getSize(), bytes.isEmpty() ? &none : bytes.getData()));
}

// The array is changed in place, so other XmlRpcValue objects that refer to it see the new item.
// The library takes its own reference to the item, and the caller keeps its own.
void append(XmlRpcValue& array, const XmlRpcValue& item)
{
    CEnv env;
    xmlrpc_array_append_item(env.get(), array.borrowReference(), item.borrowReference());
    env.throwIfFailed();
}

namespace
{

// Of the C0 control characters, XML 1.0 holds tab, LF and CR.
bool isXmlByte(char c)
{
    // Without the cast, where char is signed, the bytes of multi-byte UTF-8 characters would count
    // as negative and be refused.
    return static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r';
}

// A refusal throws when part of the text is already in out, so the caller must discard out then,
// as serialize does.
void writeEscaped(const std::string& text, std::string& out)
{
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\r': // a raw CR would be read as LF
            out += "&#13;";
            break;
        default:
            if (!isXmlByte(c))
                refuse(NOT_XML_TEXT);
            out += c;
        }
    }
}

// 17 significant digits, which tell every double apart, written as a plain
// decimal (XML-RPC has no exponent) without trailing zeros; -0 keeps its sign.
void writeReal(double number, std::string& out)
{
    // No XML-RPC text holds a number that is not finite (and the library
    // overflows its stack formatting an infinity).
    if (!std::isfinite(number))
        refuse(NOT_FINITE);
    char scientific[32];
    // Precision 16 fixes the layout: the point at index 1, digits at 2 to 17, the e at 18 and the
    // signed exponent from 19. The absolute value is used because a minus sign would shift all
    // these offsets. The longest result, with a three-digit exponent, takes 23 of the 32 bytes.
    const std::to_chars_result written =
        std::to_chars(scientific, scientific + sizeof scientific, std::fabs(number), std::chars_format::scientific, 16);
    // d.dddddddddddddddde[+-]x...: 1 + 16 digits
    std::string digits(1, scientific[0]);
    digits.append(scientific + 2, 16);
    const int exponent = std::atoi(std::string(scientific + 19, written.ptr).c_str());
    // For zero nothing is found, npos + 1 wraps to 0 and every digit is erased, so empty digits
    // below mean the number is zero.
    digits.erase(digits.find_last_not_of('0') + 1);
    if (std::signbit(number))
        out += '-';
    if (digits.empty()) {
        out += '0';
    } else if (exponent < 0) {
        // 0.03125 is 3.125e-02: digits 3125 and exponent -2 give one zero after the point, then
        // the digits.
        out.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(digits);
    } else if (digits.size() <= static_cast<size_t>(exponent) + 1) {
        // 1500 is 1.5e+03: digits 15 and exponent 3 need four places, so two zeros are added and
        // no point is written.
        out.append(digits).append(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        // 12.75 is 1.275e+01: digits 1275 and exponent 1 put two digits before the point and the
        // rest after it.
        out.append(digits, 0, static_cast<size_t>(exponent) + 1).append(".").append(digits, exponent + 1);
    }
}

// Calls action with the name and the value of each member of a struct, in
// the library's order.
template <typename Action> void forEachMember(const XmlRpcValue& structValue, Action action)
{
    CEnv env;
    const int size = xmlrpc_struct_size(env.get(), structValue.borrowReference());
    env.throwIfFailed();
    for (int i = 0; i < size; ++i) {
        xmlrpc_value* name = nullptr;
        xmlrpc_value* member = nullptr;
        xmlrpc_struct_read_member(env.get(), structValue.borrowReference(), static_cast<unsigned int>(i), &name,
                                  &member);
        env.throwIfFailed();
        // Both references are counted and belong to this code, so they are wrapped before action
        // runs and are released even when it throws.
        action(XmlRpcValue(name, XmlRpcValue::CONSUME_REFERENCE), XmlRpcValue(member, XmlRpcValue::CONSUME_REFERENCE));
    }
}

// Declared ahead because writeArray and writeStruct call it for their contents and it calls them
// for containers. The recursion goes as deep as the value is nested.
void writeValue(const XmlRpcValue& value, std::string& out);

void writeArray(const XmlRpcValue& array, std::string& out)
{
    out += "<value><array><data>\r\n";
    forEachItem(array, [&](const XmlRpcValue& item) {
        writeValue(item, out);
        out += "\r\n";
    });
    out += "</data></array></value>";
}

// Text written from a struct here cannot be read back by parseResponseValue or parseCall, since
// the screen accepts structs only inside a fault.
void writeStruct(const XmlRpcValue& structValue, std::string& out)
{
    out += "<value><struct>\r\n";
    forEachMember(structValue, [&](const XmlRpcValue& name, const XmlRpcValue& member) {
        out += "<member><name>";
        writeEscaped(readString(name), out);
        out += "</name>\r\n";
        writeValue(member, out);
        out += "</member>\r\n";
    });
    out += "</struct></value>";
}

// The library's own serialisation, for the values that need no care
// (integers, booleans, dates, base64, nil).
void writeAsTheLibraryDoes(const XmlRpcValue& value, std::string& out)
{
    CEnv env;
    xmlrpc_mem_block* block = xmlrpc_mem_block_new(env.get(), 0);
    env.throwIfFailed();
    xmlrpc_serialize_value(env.get(), block, value.borrowReference());
    if (!env.failed())
        out.append(static_cast<const char*>(xmlrpc_mem_block_contents(block)), xmlrpc_mem_block_size(block));
    // Freed before the failure is thrown, since nothing else releases the block.
    xmlrpc_mem_block_free(block);
    env.throwIfFailed();
}

// The layout of the library's writer; real numbers, texts and the
// containers that may hold them are written here.
void writeValue(const XmlRpcValue& value, std::string& out)
{
    switch (value.getType()) {
    case XMLRPC_TYPE_DOUBLE:
        out += "<value><double>";
        writeReal(readDouble(value), out);
        out += "</double></value>";
        return;
    case XMLRPC_TYPE_STRING:
        out += "<value><string>";
        writeEscaped(readString(value), out);
        out += "</string></value>";
        return;
    case XMLRPC_TYPE_ARRAY:
        return writeArray(value, out);
    case XMLRPC_TYPE_STRUCT:
        return writeStruct(value, out);
    // The library writes the enclosing value element itself, so none is added here.
    default:
        return writeAsTheLibraryDoes(value, out);
    }
}

const char* const XML_DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Runs write into a new text and keeps it when it is not refused nor too long.
template <typename Write> bool serialize(std::string& text, Write write)
{
    // Collected in a local string, so a refusal thrown at any depth drops the partial output and
    // text keeps its old content. A result of exactly the maximum size is still kept.
    std::string written;
    try {
        write(written);
    } catch (const CException&) {
        return false;
    }
    if (written.size() > MAX_WRITTEN_XML_BYTES)
        return false;
    text.swap(written);
    return true;
}

// The library's size limit is process-wide: set once, before the first parse.
void setLibraryLimits()
{
    // The initialiser of a local static runs once even when several threads arrive together; the
    // others wait for it. The limit is the one screenText applies, and screening never lengthens a
    // text, so what passes the screen is not refused for its size here.
    static const bool set = [] {
        xmlrpc_limit_set(XMLRPC_XML_SIZE_LIMIT_ID, MAX_READ_XML_BYTES);
        return true;
    }();
    (void)set;
}

} // namespace

bool parseResponseValue(const std::string& text, XmlRpcValue& value, std::string* failure)
{
    // Copies the reason into the caller's string, which matters because some reasons point into
    // memory that is released when the function returns. It returns false so that callers can
    // return its result directly.
    auto fail = [failure](const char* reason) {
        if (failure != nullptr)
            *failure = reason != nullptr ? reason : "";
        return false;
    };
    SScreenedText screened;
    if (const char* reason = screenText(text, screened))
        return fail(reason);
    setLibraryLimits();
    CEnv env;
    xmlrpc_value* result = nullptr;
    int faultCode = 0;
    const char* faultString = nullptr;
    xmlrpc_parse_response2(env.get(), screened.text.data(), screened.text.size(), &result, &faultCode, &faultString);
    if (env.failed())
        return fail(env.get()->fault_string);
    // A fault response is not a parse error: the environment stays clean and the library sets
    // faultString instead of result. The server's text becomes the failure, and it must be copied
    // before the buffer is freed.
    if (faultString != nullptr) {
        fail(faultString);
        std::free(const_cast<char*>(faultString)); // the library allocates it with malloc
        return false;
    }
    if (result == nullptr)
        return fail("No value in the response");
    std::string notPutBack;
    // The wrapper takes over the parsed reference, so it is released whether or not the reals fit.
    // The caller's value is assigned only when they do.
    if (!putBackReals(XmlRpcValue(result, XmlRpcValue::CONSUME_REFERENCE), screened, value, notPutBack))
        return fail(notPutBack.c_str());
    return true;
}

bool parseCall(const std::string& text, std::string& methodName, XmlRpcValue& params)
{
    SScreenedText screened;
    if (screenText(text, screened) != nullptr)
        return false;
    setLibraryLimits();
    CEnv env;
    const char* name = nullptr;
    xmlrpc_value* array = nullptr;
    xmlrpc_parse_call(env.get(), screened.text.data(), screened.text.size(), &name, &array);
    if (env.failed())
        return false;
    // Copied at once so that the library's buffer can be freed before the later steps, which may
    // leave the function early.
    const std::string parsedName = name != nullptr ? name : "";
    std::free(const_cast<char*>(name)); // the library allocates it with malloc
    const XmlRpcValue parsed = array != nullptr ? XmlRpcValue(array, XmlRpcValue::CONSUME_REFERENCE) : makeArray();
    // The reals go into a local value first, so methodName and params are assigned together at the
    // end or not at all.
    XmlRpcValue placed;
    std::string notPutBack;
    if (!putBackReals(parsed, screened, placed, notPutBack))
        return false;
    methodName = parsedName;
    params = placed;
    return true;
}

bool serializeValue(const XmlRpcValue& value, std::string& text)
{
    return serialize(text, [&](std::string& out) { writeValue(value, out); });
}

bool serializeCall(const std::string& methodName, const XmlRpcValue& params, std::string& text)
{
    return serialize(text, [&](std::string& out) {
        // Tested inside the callback so that the refusal is caught by serialize and becomes false
        // like the others.
        if (!isArray(params))
            refuse(NO_PARAMETER_ARRAY);
        out.append(XML_DECLARATION).append("<methodCall>\r\n<methodName>");
        writeEscaped(methodName, out);
        out += "</methodName>\r\n<params>\r\n";
        forEachItem(params, [&](const XmlRpcValue& param) {
            out += "<param>";
            writeValue(param, out);
            out += "</param>\r\n";
        });
        out += "</params>\r\n</methodCall>\r\n";
    });
}

bool serializeResponse(const XmlRpcValue& value, std::string& text)
{
    return serialize(text, [&](std::string& out) {
        out.append(XML_DECLARATION).append("<methodResponse>\r\n<params>\r\n<param>");
        writeValue(value, out);
        out += "</param>\r\n</params>\r\n</methodResponse>\r\n";
    });
}

} // namespace XmlRpc
} // namespace KSStatsClient
