/*
 * Checks player records and login credentials as XML-RPC values, text and avatar files. A player
 * is six items, with the avatar carried as base64 data beside its file extension; credentials are
 * three strings. Both readers wipe the old texts before accepting new ones, so a rejected value
 * leaves zero bytes and not the earlier data. The avatar can also be loaded from a file and saved
 * to one, and a large one must survive the trip through XML.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/ksstatsclient/credentials.h"
#include "platform/ksstatsclient/player_info.h"
#include "platform/ksstatsclient/server_response.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;
using zvtest::base64Item;
using zvtest::thrownStatsError;
using zvtest::W;
using zvtest::wireText;

namespace
{

const std::string PLAYER_ERROR = "4 KSStatsClient::CPlayerInfo::fromTXmlRpcValue() - Incorrect xmlrpc value";
const std::string CREDENTIALS_ERROR = "4 KSStatsClient::CCredentials::fromTXmlRpcValue() - Incorrect xmlrpc value";

} // namespace

TEST(CPlayerInfo, ReadsAndWritesItsSixItems)
{
    // "QUJD" is the base64 text of "ABC", so the stored size is 4 while the decoded avatar has 3
    // bytes.
    const W wire{"u", "Ann", "ann", "p", base64Item("QUJD"), "png"};
    CPlayerInfo info;
    info.fromXmlRpcValue(wire);
    EXPECT_EQ("u", info.getUsername());
    EXPECT_EQ("Ann", info.getName());
    EXPECT_EQ("ann", info.getEMail());
    EXPECT_EQ("p", info.getProfile());
    EXPECT_TRUE(info.hasAvatar());
    EXPECT_EQ(4u, info.getAvatarBase64().getSize());
    EXPECT_EQ("ABC", info.getAvatarBinary().toString());
    EXPECT_EQ(wireText(wire), wireText(info.toXmlRpcValue()));

    // An avatar counts as present only with both data and extension: this record lacks the
    // extension, the next one lacks the data.
    CPlayerInfo noExtension;
    noExtension.fromXmlRpcValue(W{"u", "Ann", "ann", "p", base64Item("QUJD"), ""});
    EXPECT_FALSE(noExtension.hasAvatar());
    CPlayerInfo plain("u", "n", "e", "p", "png");
    EXPECT_FALSE(plain.hasAvatar());
    EXPECT_EQ(0u, plain.getAvatarBinary().getSize());
    EXPECT_EQ(wireText(W{"u", "n", "e", "p", base64Item(""), "png"}), wireText(plain.toXmlRpcValue()));
}

TEST(CPlayerInfo, MalformedValuesWipeTheTexts)
{
    const W malformed[] = {
        W{"u", "n", "e", "p", "QUJD", "png"},              // avatar as a string
        W{"u", "n", "e", "p", base64Item("")},             // five items
        W{"u", "n", "e", "p", base64Item(""), "png", "x"}, // seven items
        W{"u", "n", "e", 4, base64Item(""), "png"},
        W("u"),
    };
    for (const W& value : malformed) {
        CPlayerInfo info;
        info.fromXmlRpcValue(W{"user", "Annie", "a@b", "p", base64Item("QUJD"), "png"});
        EXPECT_EQ(PLAYER_ERROR, thrownStatsError([&] { info.fromXmlRpcValue(value); })) << wireText(value);
        // Wiping overwrites the characters but keeps the length: "Annie" becomes five zero bytes
        // and "png" three. It happens for each malformed value, even one with the wrong item
        // count, so it comes before the checks.
        EXPECT_EQ(std::string(5, '\0'), info.getName());
        EXPECT_EQ(std::string(3, '\0'), info.getAvatarExtension());
        EXPECT_TRUE(info.getAvatarBase64().isEmpty());
    }
}

TEST(CPlayerInfo, AvatarFiles)
{
    zvtest::TempDir dir;
    dir.write("img.d/face", "ABC");
    // The first byte is outside ASCII, so the file has to be handled as binary data.
    dir.write("face.png", "\x89PNG");
    dir.write("dir.x/face.jpeg", "J");
    struct Case {
        const char* name;
        const char* extension;
    };
    // The extension is what follows the last dot of the file name alone. A dot in a directory does
    // not count, so "img.d/face" has none.
    const Case cases[] = {{"img.d/face", ""}, {"face.png", "png"}, {"dir.x/face.jpeg", "jpeg"}};
    for (const Case& c : cases) {
        // The "old" extension must be replaced even when the new file has no extension.
        CPlayerInfo info("u", "n", "e", "p", "old");
        ASSERT_TRUE(info.readAvatarFromFile(dir.file(c.name))) << c.name;
        EXPECT_EQ(c.extension, info.getAvatarExtension()) << c.name;
        EXPECT_EQ(dir.read(c.name), info.getAvatarBinary().toString());
        ASSERT_TRUE(info.writeAvatarToFile(dir.file("copy")));
        EXPECT_EQ(dir.read(c.name), dir.read("copy"));
    }
    CPlayerInfo info("u", "n", "e", "p", "old");
    // Loads an avatar first, so the checks below show that a failed file read clears both the data
    // and the extension.
    info.fromXmlRpcValue(W{"u", "n", "e", "p", base64Item("QUJD"), "png"});
    EXPECT_FALSE(info.readAvatarFromFile(dir.file("missing.png")));
    EXPECT_TRUE(info.getAvatarBase64().isEmpty());
    EXPECT_EQ("", info.getAvatarExtension());
    // With no avatar left, writing reports failure and does not create an empty file.
    EXPECT_FALSE(info.writeAvatarToFile(dir.file("none")));
    EXPECT_FALSE(dir.exists("none"));
}

TEST(CPlayerInfo, A300KilobyteAvatarReadsBack)
{
    // Written as about 550 kB of XML: past the library's own 512 KiB limit.
    std::string image;
    // The formula spreads over the byte range, including zero (i = 0) and values above 127 (i = 1
    // gives 131), so text-only handling would corrupt the image.
    for (int i = 0; i < 300000; ++i)
        image += static_cast<char>((i * 131 + i / 7) & 0xFF);
    zvtest::TempDir dir;
    dir.write("face.png", image);
    CPlayerInfo info("u", "Ann", "e", "p", "");
    ASSERT_TRUE(info.readAvatarFromFile(dir.file("face.png")));

    const std::string text = info.toXmlString();
    EXPECT_GT(text.size(), 512u * 1024u);
    CPlayerInfo back;
    back.fromXmlString(text);
    EXPECT_EQ("Ann", back.getName());
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing both 300000-byte
    // strings.
    EXPECT_TRUE(image == back.getAvatarBinary().toString());

    // The same record as the host's answer.
    std::string answer;
    ASSERT_TRUE(XmlRpc::serializeResponse(W{info.toXmlRpcValue()}, answer));
    // The response starts with an unknown method; the method given to fromXmlString decides how
    // the answer is read.
    CServerResponse response(CProtocol::ERM_UNKNOWN);
    response.fromXmlString(answer, CProtocol::ERM_GET_PLAYER_INFO);
    ASSERT_TRUE(response.isPerformedSuccessfully()) << response.getResultState().getMessage();
    CPlayerInfo answered;
    response.getData_getPlayerInfo(answered);
    EXPECT_TRUE(image == answered.getAvatarBinary().toString());
}

TEST(CPlayerInfo, DebugText)
{
    CPlayerInfo info;
    info.fromXmlRpcValue(W{"u", "Ann", "e", "p", base64Item("QUJD"), "png"});
    std::ostringstream out;
    out << info;
    EXPECT_EQ("{\n\tm_username => u\n\tm_name => Ann\n\tm_email => e\n\tm_profile => p\n"
              "\tm_avatar_base64.getSize() => 4\n\tm_avatar_extension => png\n}\n",
              out.str());
}

TEST(CCredentials, WrittenWithThePasswordReadWithTheSessionKey)
{
    CCredentials credentials("user", "secret", "session", "launcher");
    // The second wire item depends on the direction: the password goes out and the session key
    // comes in. The session key itself is not written.
    EXPECT_EQ(wireText(W{"user", "secret", "launcher"}), wireText(credentials.toXmlRpcValue()));

    CCredentials read("x", "pwd", "y", "z");
    read.fromXmlRpcValue(W{"a", "b", "c"});
    EXPECT_EQ("a", read.getUsername());
    EXPECT_EQ("b", read.getSessionKey());
    EXPECT_EQ("c", read.getLauncherKey());
    // The reply carries no password, so reading wipes the old one: "pwd" turns into three zero
    // bytes.
    EXPECT_EQ(std::string(3, '\0'), read.getPassword());

    CCredentials copy(credentials);
    EXPECT_EQ("secret", copy.getPassword());
    // Assignment must replace the earlier contents, here the session key "session" by "b".
    copy = read;
    EXPECT_EQ("b", copy.getSessionKey());
}

TEST(CCredentials, MalformedValues)
{
    // Two items, four items, a number among the strings, a value with no items, and a bare string.
    const W malformed[] = {W{"a", "b"}, W{"a", "b", "c", "d"}, W{"a", 1, "c"}, W{}, W("a")};
    for (const W& value : malformed) {
        CCredentials credentials("user", "pw", "s", "l");
        EXPECT_EQ(CREDENTIALS_ERROR, thrownStatsError([&] { credentials.fromXmlRpcValue(value); })) << wireText(value);
        // As with the player record, "user" is overwritten in place with four zero bytes before
        // the error is thrown.
        EXPECT_EQ(std::string(4, '\0'), credentials.getUsername());
    }
}

TEST(CCredentials, DebugTextMasksThePassword)
{
    std::ostringstream out;
    out << CCredentials("user", "secret", "session", "launcher");
    // Only the password is hidden; the session and launcher keys are printed in full. The mask is
    // eight asterisks for a six-letter password, so it does not mirror the length.
    EXPECT_EQ(std::string::npos, out.str().find("secret"));
    EXPECT_EQ("\t    username: user\n\t    password: ********\n\t session_key: session\n\tlauncher_key: launcher\n",
              out.str());
}
