/*
 * Checks how a download ticket is built, how it travels as an XML-RPC value and how it prints. The
 * wire form is an array of five items: file name, URL, size, hash name and hash. The directory,
 * state, error text and byte offset stay local, so reading a value resets them, while a rejected
 * value must leave the ticket as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ksstatsclient/download_info.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;
using zvtest::thrownStatsError;
using zvtest::W;
using zvtest::wireText;

TEST(SDownloadInfo, ConstructionAndDirectories)
{
    SDownloadInfo idle;
    EXPECT_EQ(EDS_IDLE, idle.state);
    EXPECT_EQ("", idle.full_filename);
    EXPECT_EQ(0u, idle.size);
    EXPECT_EQ(KSCommon::EHF_NONE, idle.hash_function);

    SDownloadInfo ticket("http://s/f", "f.zip", "downloads", 42, KSCommon::EHF_SHA256, "ab");
    EXPECT_EQ("downloads/f.zip", ticket.full_filename);
    EXPECT_EQ("f.zip", ticket.filename);
    EXPECT_EQ(42u, ticket.size);
    struct Case {
        const char* directory;
        const char* full;
    };
    const Case cases[] = {{"downloads", "downloads/f.zip"}, {"downloads/", "downloads/f.zip"}, {"", "f.zip"}};
    for (const Case& c : cases) {
        // One ticket serves all three cases, so each call has to rebuild the path from filename;
        // appending to the previous full_filename would fail from the second case on. The
        // separator is added only when the directory is non-empty and lacks one.
        ticket.concatDirectoryToFilename(c.directory, '/');
        EXPECT_EQ(c.full, ticket.full_filename) << c.directory;
    }
}

TEST(SDownloadInfo, WireFormRoundTrips)
{
    SDownloadInfo ticket("http://s/f", "f.zip", "dir", 0xFFFFFFFFu, KSCommon::EHF_SHA256, "ab");
    ticket.state = EDS_FAILED;
    ticket.error_message = "old";
    ticket.byte_offset = 9;
    // The unsigned size crosses the wire as a signed integer: 0xFFFFFFFF is written as -1 and must
    // read back as 0xFFFFFFFF.
    const W wire{"f.zip", "http://s/f", -1, "sha256", "ab"};
    EXPECT_EQ(wireText(wire), wireText(ticket.toXmlRpcValue()));

    ticket.fromXmlRpcValue(wire);
    EXPECT_EQ(EDS_IDLE, ticket.state);
    EXPECT_EQ("", ticket.error_message);
    EXPECT_EQ("f.zip", ticket.full_filename); // until a directory is given
    EXPECT_EQ(0xFFFFFFFFu, ticket.size);
    EXPECT_EQ(0u, ticket.byte_offset);
    EXPECT_EQ(KSCommon::EHF_SHA256, ticket.hash_function);

    // Hash names match case-sensitively, and an unknown name is accepted as EHF_NONE instead of
    // throwing.
    ticket.fromXmlRpcValue(W{"f", "u", 1, "SHA256", "h"});
    EXPECT_EQ(KSCommon::EHF_NONE, ticket.hash_function);
    ticket.fromXmlRpcValue(W{"f", "u", 1, "md5", "h"});
    EXPECT_EQ(KSCommon::EHF_NONE, ticket.hash_function);
}

TEST(SDownloadInfo, MalformedValuesLeaveTheTicketUnchanged)
{
    // In order: four items, a size sent as a string, six items, and a bare string instead of an
    // array.
    const W malformed[] = {W{"f", "u", 1, "sha256"}, W{"f", "u", "1", "sha256", "h"}, W{"f", "u", 1, "", "h", "x"},
                           W("f")};
    for (const W& value : malformed) {
        SDownloadInfo ticket("http://s/f", "f.zip", "dir", 7, KSCommon::EHF_SHA256, "ab");
        ticket.state = EDS_DONE;
        EXPECT_EQ("4 KSStatsClient::SDownloadInfo::fromTXmlRpcValue() - Incorrect xmlrpc value",
                  thrownStatsError([&] { ticket.fromXmlRpcValue(value); }))
            << wireText(value);
        // State, path and size all keep their values, so validation has to finish before the first
        // field is assigned.
        EXPECT_EQ(EDS_DONE, ticket.state);
        EXPECT_EQ("dir/f.zip", ticket.full_filename);
        EXPECT_EQ(7u, ticket.size);
    }
}

TEST(SDownloadInfo, DebugText)
{
    SDownloadInfo ticket("u", "f", "d", 3, KSCommon::EHF_SHA256, "ab");
    testing::internal::CaptureStdout();
    ticket.debug();
    EXPECT_EQ("state: 0\nerror_message: \nfilename: f\nfull_filename: d/f\nurl: u\nsize: 3\nbyte_offset: 0\n"
              "hash_function: 1 (sha256)\nhash: ab\n",
              testing::internal::GetCapturedStdout());
}
