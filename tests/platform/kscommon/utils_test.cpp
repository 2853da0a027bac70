/*
 * Checks the small helpers of utils.h: wiping memory, wrappers around C formatting and copying, a
 * string cipher and starting a program. The cipher is compared with a fixture file and with its
 * own inverse. The exec tests start real child processes and judge them by exit status, so each
 * one has to reap its child before the next begins.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <sys/wait.h>

#include "platform/kscommon/binary_data.h"
#include "platform/kscommon/utils.h"
#include "tests/support/temp_dir.h"

namespace
{

// A failed read is recorded without stopping the caller, which then goes on with whatever the
// buffer holds.
std::string fixture(const std::string& name)
{
    KSCommon::CBinaryData bytes;
    EXPECT_TRUE(bytes.readFile(zvtest::sourcePath("tests/platform/fixtures/" + name))) << name;
    return bytes.toString();
}

std::string toHex(const std::string& bytes)
{
    return KSCommon::CBinaryData(bytes, false).encodeToHex(false)->toString();
}

// Waits for the one child that exec started and gives its exit status (-1
// when it did not exit normally).
int childStatus()
{
    int status = 0;
    if (::waitpid(-1, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(Zerofill, WipesInPlaceKeepingLength)
{
    std::string secret("hunter2");
    // The copy must survive the wipe, which would fail if both strings shared one buffer and it
    // was overwritten in place.
    std::string copy = secret;
    KSCommon::zerofill(secret);
    EXPECT_EQ(std::string(7, '\0'), secret);
    EXPECT_EQ("hunter2", copy);
    std::string empty;
    KSCommon::zerofill(empty);
    EXPECT_TRUE(empty.empty());

    unsigned char bytes[4] = {1, 2, 3, 4};
    KSCommon::zerofill(bytes, 3);
    EXPECT_EQ(0, bytes[2]);
    EXPECT_EQ(4, bytes[3]);
    KSCommon::zerofill(nullptr, 3);
}

TEST(FormattingWrappers, BehaveAsTheCLibrary)
{
    char buffer[8];
    // The result is the length of the whole text, "abc-1234567", not of what fitted: 8 bytes hold
    // 7 characters and the terminator.
    EXPECT_EQ(11, KSCommon::snprintf(buffer, sizeof buffer, "%s-%d", "abc", 1234567));
    EXPECT_STREQ("abc-123", buffer);
    EXPECT_EQ(buffer, KSCommon::strcpy(buffer, "xy"));
    EXPECT_STREQ("xy", buffer);
    KSCommon::strncpy(buffer, "long text", 3);
    // strncpy adds no terminator when the source is longer than the count. Bytes from the earlier
    // calls still follow, so the buffer reads "lon-123" as a string and only 3 bytes can be
    // compared.
    EXPECT_EQ(0, std::memcmp(buffer, "lon", 3));
    EXPECT_EQ(3, KSCommon::sprintf(buffer, "%03d", 7));
    EXPECT_STREQ("007", buffer);
}

namespace
{

// Declared apart from its definition because GCC does not accept the attribute in this place on a
// definition. It lets the compiler check arguments against the format.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = KSCommon::formatMessage(format, args);
    va_end(args);
    return text;
}

} // namespace

// The libraries' exception messages: filled in, cut at 999 characters, empty
// without a format.
TEST(FormattingWrappers, MessagesAreCutAt999Characters)
{
    EXPECT_EQ("level 7 of 9", formatted("level %d of %s", 7, "9"));
    EXPECT_EQ(std::string(999, 'x'), formatted("%s", std::string(1500, 'x').c_str()));
    EXPECT_EQ("", formatted(nullptr));
}

TEST(StringCipher, MatchesOpensslAes128CtrAndInvertsItself)
{
    // tools/make_option_vectors.sh: openssl enc -aes-128-ctr, key "clave" completed with 0x00, counter block of 0x00.
    std::string expected = fixture("string_key5.hex");
    testing::internal::CaptureStdout();
    std::string cipher = KSCommon::encryptString("Hola, mundo", "clave");
    EXPECT_EQ("KSCommon::encryptString() - DEFAULT_KEYLENGTH = 16\nKSCommon::encryptString() - BLOCKSIZE = 16\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ(expected, toHex(cipher));
    testing::internal::CaptureStdout();
    EXPECT_EQ("Hola, mundo", KSCommon::decryptString(cipher, "clave"));
    EXPECT_EQ("KSCommon::decryptString() - DEFAULT_KEYLENGTH = 16\nKSCommon::decryptString() - BLOCKSIZE = 16\n",
              testing::internal::GetCapturedStdout());
    // In CTR mode both directions XOR the text with the same key stream, so decrypting the plain
    // text yields the cipher text.
    EXPECT_EQ(cipher, KSCommon::decryptString("Hola, mundo", "clave"));

    std::string key16 = "0123456789abcdef";
    // The explicit length keeps the zero byte inside the text: 4 + 1 + 4 = 9. The cipher text has
    // the same 9 bytes, without padding.
    std::string text("with\0zero", 9);
    EXPECT_EQ(KSCommon::encryptString(text, key16), KSCommon::encryptString(text, key16 + "ignored"));
    EXPECT_EQ(9u, KSCommon::encryptString(text, key16).size());
    EXPECT_EQ("", KSCommon::encryptString("", "clave"));
}

TEST(Exec, ChildRunsThePathWithTheCallersArgumentsAndEnvironment)
{
    // The shell exits with 7 only if both conditions hold: $0 is the path and not the "ignored"
    // passed as argv[0], and the variable from envp arrived. Otherwise it exits with 1.
    const char* argv[] = {"ignored", "-c", "[ \"$0\" = /bin/sh ] && [ \"$ZV_PROBE\" = 42 ] && exit 7; exit 1", nullptr};
    const char* envp[] = {"ZV_PROBE=42", nullptr};
    ASSERT_TRUE(KSCommon::exec("/bin/sh", argv, envp));
    EXPECT_EQ(7, childStatus());
}

TEST(Exec, FailedExecveEndsTheChildInsteadOfReturning)
{
    const char* argv[] = {nullptr};
    testing::internal::CaptureStderr();
    // exec reports success although the program does not exist: execve fails later, in the child,
    // and the parent learns of it from the exit status.
    ASSERT_TRUE(KSCommon::exec("/nonexistent/program", argv, nullptr));
    // A child that returned would run the rest of this test program instead.
    EXPECT_EQ(127, childStatus());
    // Read only after the child has been waited for, so its message is complete. The capture began
    // before exec, so the child inherited the redirected stderr.
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos,
              errors.find("KSCommon::exec() - \"execve\" call failed with error message \"No such file or directory\""))
        << errors;
}
