/*
 * Maps a minigame's catalogue entry to and from an array of thirteen items, where the position
 * alone decides which field an item fills. Reading first sets the whole object to its invalid
 * state, then checks count, types and platform, and assigns fields only when all of that has
 * passed. The identity fields live in the CMinigameID base, while the download details are kept
 * here. Reading, writing and the table of integer positions must agree on the same order.
 */
#include "platform/ksstatsclient/web_minigame.h"

#include <ostream>

#include "platform/kscommon/platform_names.h"
#include "platform/ksstatsclient/exception.h"
#include "platform/ksstatsclient/xml_rpc_values.h"

namespace KSStatsClient
{

namespace
{

const size_t ITEM_COUNT = 13;

// Positions 3 and 4 are the version numbers, 9 the size and 12 the downloads; the others must be
// strings. Moving a field means changing this test together with both conversions.
bool isIntPosition(size_t position)
{
    return position == 3 || position == 4 || position == 9 || position == 12;
}

// The number names the failed test: 1 not an array of thirteen items, 2 a non-integer where an
// integer belongs, 3 a non-string where a string belongs, 4 an unknown platform text.
void fail(int check)
{
    throw CException(CException::EEC_MALFORMED,
                     "KSStatsClient::CWebMinigame::fromTXmlRpcValue() - Incorrect (%d) xmlrpc value", check);
}

// False for a text that names no platform.
bool readPlatform(const std::string& text, KSCommon::EPlatform& platform)
{
    // The platform lookup reports an unknown text by throwing a std::string, which is turned into
    // false here so that the caller can raise its own numbered error. Other exception types pass
    // through.
    try {
        platform = KSCommon::platformFromString(text);
    } catch (const std::string&) {
        return false;
    }
    return true;
}

} // namespace

CWebMinigame::CWebMinigame(const std::string& name, const std::string& description, const std::string& codename,
                           unsigned int major, unsigned int minor, KSCommon::EPlatform platform,
                           const std::string& dllHash, const std::string& defaultOptionFile, const std::string& hash,
                           int size, const std::string& releaseDate, const std::string& changelog,
                           unsigned int downloads)
    : KSCommon::CMinigameID(name, description, codename, major, minor, platform, dllHash, defaultOptionFile),
      m_hash(hash), m_size(size), m_release_date(releaseDate), m_changelog(changelog), m_downloads(downloads)
{
}

// The two numbers get their invalid values here because plain integers would otherwise start out
// indeterminate.
CWebMinigame::CWebMinigame(const XmlRpcValue& value) : m_size(INVALID_SIZE), m_downloads(INVALID_DOWNLOADS)
{
    fromXmlRpcValue(value);
}

bool CWebMinigame::hasValidInfo() const
{
    // Release date, changelog and downloads may be missing; only the identity, the hash and the
    // size decide.
    return KSCommon::CMinigameID::hasValidInfo() && !m_hash.empty() && m_size != INVALID_SIZE;
}

void CWebMinigame::setInvalidInfo(bool invalidateId)
{
    if (invalidateId)
        KSCommon::CMinigameID::setInvalidInfo();
    // The description is cleared even when the identity is kept, although it is a member of the
    // base class and not of this one.
    m_description.clear();
    m_hash.clear();
    m_size = INVALID_SIZE;
    m_release_date.clear();
    m_changelog.clear();
    m_downloads = INVALID_DOWNLOADS;
}

void CWebMinigame::fromXmlRpcValue(const XmlRpcValue& value)
{
    setInvalidInfo(true);
    if (!XmlRpc::isArray(value) || XmlRpc::arraySize(value) != ITEM_COUNT)
        fail(1);
    // The first mismatch in order decides the error: a string at position 3 gives 2 even if
    // position 5 holds an integer. After this loop the typed reads below match their items.
    for (size_t i = 0; i < ITEM_COUNT; ++i) {
        const xmlrpc_type type = XmlRpc::arrayItem(value, i).getType();
        if (isIntPosition(i) && type != XMLRPC_TYPE_INT)
            fail(2);
        if (!isIntPosition(i) && type != XMLRPC_TYPE_STRING)
            fail(3);
    }
    auto text = [&](size_t i) { return XmlRpc::stringAt(value, i); };
    auto number = [&](size_t i) { return XmlRpc::intAt(value, i); };
    // This starting value does not reach the object: readPlatform either replaces it or the read
    // fails with 4.
    KSCommon::EPlatform platform = KSCommon::getCurrentPlatform();
    if (!readPlatform(text(5), platform))
        fail(4);
    m_name = text(0);
    m_description = text(1);
    m_codename = text(2);
    m_major = static_cast<unsigned int>(number(3));
    m_minor = static_cast<unsigned int>(number(4));
    m_platform = platform;
    m_dll_hash = text(6);
    m_default_option_file = text(7);
    m_hash = text(8);
    m_size = number(9);
    m_release_date = text(10);
    m_changelog = text(11);
    // Like the version numbers, the count was sent as a signed int with the same bits, so -1 reads
    // as 4294967295.
    m_downloads = static_cast<unsigned int>(number(12));
}

XmlRpcValue CWebMinigame::toXmlRpcValue() const
{
    // The items must stay in the order fromXmlRpcValue reads them; swapping two strings would
    // still pass its type checks and fill the wrong fields.
    return XmlRpc::makeArray({XmlRpc::makeString(m_name), XmlRpc::makeString(m_description),
                              XmlRpc::makeString(m_codename), XmlRpc::makeInt(static_cast<int>(m_major)),
                              XmlRpc::makeInt(static_cast<int>(m_minor)),
                              XmlRpc::makeString(KSCommon::platformToString(m_platform)),
                              XmlRpc::makeString(m_dll_hash), XmlRpc::makeString(m_default_option_file),
                              XmlRpc::makeString(m_hash), XmlRpc::makeInt(m_size), XmlRpc::makeString(m_release_date),
                              XmlRpc::makeString(m_changelog), XmlRpc::makeInt(static_cast<int>(m_downloads))});
}

std::ostream& operator<<(std::ostream& out, const CWebMinigame& minigame)
{
    out << "{" << std::endl;
    out << "\tm_mid =" << std::endl;
    out << static_cast<const KSCommon::CMinigameID&>(minigame) << std::endl;
    out << "\tm_description = " << minigame.getDescription() << std::endl;
    out << "\tm_hash = " << minigame.getHash() << std::endl;
    // The size is signed but printed as unsigned, so a negative one shows as a large number: -2
    // appears as 4294967294.
    out << "\tm_size = " << static_cast<unsigned int>(minigame.getSize()) << std::endl;
    out << "\tm_release_date = " << minigame.getReleaseDate() << std::endl;
    out << "\tm_changelog = " << minigame.getChangelog() << std::endl;
    out << "\tm_downloads = " << minigame.getDownloads() << std::endl;
    // No line end follows the closing brace, unlike in the CScore output, so the caller adds its
    // own.
    return out << "}";
}

} // namespace KSStatsClient
