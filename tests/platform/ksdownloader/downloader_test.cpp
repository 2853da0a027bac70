// Downloads from a server on 127.0.0.1: nothing leaves the machine.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/kscommon/binary_data.h"
#include "platform/kscommon/hash.h"
#include "platform/ksdownloader/downloader.h"
#include "tests/support/http_server.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wire_values.h"

using namespace KSStatsClient;

namespace
{

// What the callbacks saw; the functions below fill it.
struct SSeen {
    std::string bytes;
    int progressCalls = 0;
    double lastTotal = 0;
    bool stopWriting = false;
    bool stopProgress = false;
    // Run once, at the first progress call.
    std::function<void()> onFirstProgress;
};
SSeen st_seen;

bool recordWrite(const KSCommon::CBinaryData& data)
{
    st_seen.bytes.append(reinterpret_cast<const char*>(data.getData()), data.getSize());
    return !st_seen.stopWriting;
}

bool recordProgress(double total, double)
{
    if (st_seen.onFirstProgress)
        std::exchange(st_seen.onFirstProgress, nullptr)();
    ++st_seen.progressCalls;
    st_seen.lastTotal = total;
    return !st_seen.stopProgress;
}

std::string sha256(const std::string& bytes)
{
    KSCommon::CBinaryData data(bytes, true);
    return KSCommon::CHash::stringHashFromData(KSCommon::EHF_SHA256, &data);
}

// 100 000 bytes that are not all alike.
std::string payload()
{
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class Downloader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        st_seen = SSeen();
        m_server.addFile("data.bin", PAYLOAD);
        m_server.addFile("empty.bin", "");
        m_source.write("data.bin", PAYLOAD);
        // Bounded tests: a stall gives up after a second.
        CDownloader::getInstance().setTimeouts(5, 1);
    }
    void TearDown() override
    {
        CDownloader::getInstance().setTimeouts(CDownloader::CONNECT_TIMEOUT_SECONDS,
                                               CDownloader::STALL_TIMEOUT_SECONDS);
    }

    SDownloadInfo ticket(const std::string& url, const std::string& name, const std::string& hash)
    {
        return SDownloadInfo(url, name, m_downloads.path(), 0, hash.empty() ? KSCommon::EHF_NONE : KSCommon::EHF_SHA256,
                             hash);
    }

    std::string fileUrl(const std::string& name) const { return "file://" + m_source.file(name); }

    void download(SDownloadInfo& info)
    {
        std::unique_ptr<CDownloaderCbFunctionW> callbacks(makeDownloaderCbFunctionW(&recordWrite, &recordProgress));
        CDownloader::getInstance().download(info, callbacks.get());
    }

    // The partial file a transfer writes beside the target.
    std::string partial(const std::string& name) const { return name + CDownloader::PARTIAL_SUFFIX; }

    // Download's outcome on a target that held "kept": a failure leaves it so,
    // and nothing that arrived is taken as the file.
    void expectFailureKeepsTarget(SDownloadInfo& info, EDownloadState state, const std::string& message)
    {
        m_downloads.write(info.filename, "kept");
        download(info);
        EXPECT_EQ(state, info.state);
        EXPECT_EQ(message, info.error_message);
        const std::string target = m_downloads.read(info.filename);
        EXPECT_TRUE(target == "kept") << "the target holds " << target.size() << " bytes";
    }

    // A download from url that fails with message before any data arrive:
    // nothing is written, not even a partial file.
    void expectFailsWithoutData(const std::string& url, const std::string& message)
    {
        st_seen = SSeen();
        SDownloadInfo info = ticket(url, "data.bin", "");
        expectFailureKeepsTarget(info, EDS_FAILED, message);
        EXPECT_EQ("", st_seen.bytes);
        EXPECT_FALSE(m_downloads.exists(partial("data.bin")));
    }

    const std::string PAYLOAD = payload();
    zvtest::HttpServer m_server;
    zvtest::TempDir m_source;
    zvtest::TempDir m_downloads;
};

TEST_F(Downloader, WholeFilesOverHttpAndThroughRedirects)
{
    // Five redirects in a row are followed.
    m_server.addRedirect("1", m_server.url("/files/data.bin"));
    for (int i = 2; i <= CDownloader::MAX_REDIRECTS; ++i)
        m_server.addRedirect(std::to_string(i), m_server.url("/redirect/" + std::to_string(i - 1)));
    const std::string longest = "/redirect/" + std::to_string(CDownloader::MAX_REDIRECTS);
    for (const std::string& url :
         {m_server.url("/files/data.bin"), m_server.url("/redirect/1"), m_server.url(longest)}) {
        SCOPED_TRACE(url);
        st_seen = SSeen();
        SDownloadInfo info = ticket(url, "data.bin", sha256(PAYLOAD));
        download(info);
        EXPECT_EQ(EDS_DONE, info.state) << info.error_message;
        EXPECT_EQ("", info.error_message);
        EXPECT_TRUE(PAYLOAD == m_downloads.read("data.bin"));
        EXPECT_TRUE(PAYLOAD == st_seen.bytes);
        EXPECT_GT(st_seen.progressCalls, 0);
        EXPECT_EQ(PAYLOAD.size(), st_seen.lastTotal);
        EXPECT_FALSE(m_downloads.exists(partial("data.bin")));
    }
    // Without callbacks, and again over a file already there.
    SDownloadInfo info = ticket(m_server.url("/files/data.bin"), "data.bin", sha256(PAYLOAD));
    m_downloads.write("data.bin", "old and longer than nothing");
    CDownloader::getInstance().download(info, nullptr);
    EXPECT_EQ(EDS_DONE, info.state) << info.error_message;
    EXPECT_TRUE(PAYLOAD == m_downloads.read("data.bin"));
}

TEST_F(Downloader, HashChecks)
{
    std::string upper = sha256(PAYLOAD);
    for (char& c : upper)
        c = static_cast<char>(toupper(c));
    struct Case {
        const char* name;
        KSCommon::EHashFunction function;
        std::string hash;
        EDownloadState state;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"matching", KSCommon::EHF_SHA256, sha256(PAYLOAD), EDS_DONE, ""},
        {"wrong", KSCommon::EHF_SHA256, sha256("other"), EDS_BAD_HASH, "Invalid hash file"},
        {"upper case", KSCommon::EHF_SHA256, upper, EDS_BAD_HASH, "Invalid hash file"},
        {"no hash at all", KSCommon::EHF_NONE, "", EDS_DONE, ""},
        // A hash under a name this client does not know ("md5" on the wire)
        // can not be checked: the file is not taken as good.
        {"unknown hash function", KSCommon::EHF_NONE, sha256(PAYLOAD), EDS_BAD_HASH,
         "Unknown hash function: the file can not be checked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_downloads.write("data.bin", "kept");
        SDownloadInfo info = ticket(m_server.url("/files/data.bin"), "data.bin", "");
        info.hash_function = c.function;
        info.hash = c.hash;
        testing::internal::CaptureStderr();
        download(info);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.state, info.state);
        EXPECT_EQ(c.message, info.error_message);
        // A file that fails its check replaces nothing and is not kept.
        EXPECT_TRUE((c.state == EDS_DONE ? PAYLOAD : "kept") == m_downloads.read("data.bin"));
        EXPECT_FALSE(m_downloads.exists(partial("data.bin")));
        EXPECT_EQ(c.function == KSCommon::EHF_NONE && c.hash.empty(),
                  err == "KSStatsClient::CDownloader::_downloadWithCurl() - Warning: no hash function especified\n")
            << err;
    }
    // An empty file is a file: its hash tells it from an answer that brought
    // nothing (which fails, see FailuresLeaveTheTargetAlone).
    for (const std::string& bytes : {std::string(), std::string("x")}) {
        SCOPED_TRACE("empty file, hash of \"" + bytes + "\"");
        m_downloads.write("empty.bin", "old");
        SDownloadInfo empty = ticket(m_server.url("/files/empty.bin"), "empty.bin", sha256(bytes));
        download(empty);
        EXPECT_EQ(bytes.empty() ? EDS_DONE : EDS_BAD_HASH, empty.state) << empty.error_message;
        EXPECT_EQ(bytes.empty() ? "" : "old", m_downloads.read("empty.bin"));
        EXPECT_FALSE(m_downloads.exists(partial("empty.bin")));
    }
    // The wire's names for the unknown case.
    SDownloadInfo wire;
    wire.fromXmlRpcValue(zvtest::W{"data.bin", m_server.url("/files/data.bin"), 0, "md5", sha256(PAYLOAD)});
    wire.concatDirectoryToFilename(m_downloads.path(), '/');
    download(wire);
    EXPECT_EQ(EDS_BAD_HASH, wire.state);
}

// The check reads the file through a small buffer: a download takes about
// the memory of its transfer, whatever its size.
TEST_F(Downloader, AWholeFileIsCheckedInLittleMemory)
{
    if (!zvtest::PEAK_GROWTH_MEASURED)
        GTEST_SKIP() << "the address sanitizer's allocator keeps what is freed";
    const uint64_t size = 64 << 20;
    ASSERT_TRUE(m_source.writeSparse("zeros.bin", size));
    const std::string hash = KSCommon::CHash::stringHashFromFile(KSCommon::EHF_SHA256, m_source.file("zeros.bin"));
    SDownloadInfo info = ticket(m_server.url("/zeros/" + std::to_string(size)), "zeros.bin", hash);
    const size_t grown = zvtest::peakGrowthOf([&] {
        CDownloader::getInstance().download(info, nullptr);
        if (info.state != EDS_DONE)
            _exit(2);
    });
    ASSERT_NE(SIZE_MAX, grown) << "the download failed";
    EXPECT_LT(grown, size_t(8) << 20) << "peak growth " << (grown >> 20) << " MB";
    struct stat status;
    ASSERT_EQ(0, ::stat(m_downloads.file("zeros.bin").c_str(), &status));
    EXPECT_EQ(size, static_cast<uint64_t>(status.st_size));
}

// A resume appends what the server sends from the offset, and only that;
// the hash is checked over the whole file.
TEST_F(Downloader, ResumeAppendsToThePartialFileAndHashesTheWholeFile)
{
    const uint32_t offset = 40000;
    const std::string misplaced = "KSStatsClient::CDownloader::_downloadWithCurl() - The server sent bytes from ";
    struct Case {
        const char* name;
        std::string partial;
        uint32_t offset;
        bool ignoreRanges;
        // The server answers a range from N with the bytes from N + shift.
        long shift;
        std::string hash;
        EDownloadState state;
        std::string message;
        std::string target;
        // Bytes that the transfers brought.
        size_t received;
    };
    const std::vector<Case> cases = {
        {"http range", PAYLOAD.substr(0, offset), offset, false, 0, sha256(PAYLOAD), EDS_DONE, "", PAYLOAD,
         PAYLOAD.size() - offset},
        // Bytes past the offset are replaced by the server's.
        {"longer partial file", PAYLOAD.substr(0, offset) + "junk", offset, false, 0, sha256(PAYLOAD), EDS_DONE, "",
         PAYLOAD, PAYLOAD.size() - offset},
        // A server that ignores the range sends the whole file.
        {"range ignored", PAYLOAD.substr(0, offset), offset, true, 0, sha256(PAYLOAD), EDS_DONE, "", PAYLOAD,
         PAYLOAD.size()},
        // The file arrived whole but was not renamed: 416 with its length.
        {"whole, checked", PAYLOAD, 100000, false, 0, sha256(PAYLOAD), EDS_DONE, "", PAYLOAD, 0},
        {"whole, no hash", PAYLOAD, 100000, false, 0, "", EDS_DONE, "", PAYLOAD, 0},
        {"whole, wrong hash", PAYLOAD, 100000, false, 0, sha256("other"), EDS_BAD_HASH, "Invalid hash file", "old", 0},
        // Longer than the server's file: 416 with another length, so from 0.
        {"longer than the file", PAYLOAD + "extra", 100005, false, 0, sha256(PAYLOAD), EDS_DONE, "", PAYLOAD,
         PAYLOAD.size()},
        // A 206 that starts before or after the offset is not appended.
        {"range starts early", PAYLOAD.substr(0, offset), offset, false, -100, "", EDS_FAILED,
         misplaced + "39900, not from 40000", "old", 0},
        {"range starts late", PAYLOAD.substr(0, offset), offset, false, 7, "", EDS_FAILED,
         misplaced + "40007, not from 40000", "old", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st_seen = SSeen();
        m_server.ignoreRanges(c.ignoreRanges);
        m_server.shiftRanges(c.shift);
        m_downloads.write("data.bin", "old");
        m_downloads.write(partial("data.bin"), c.partial);
        SDownloadInfo info = ticket(m_server.url("/files/data.bin"), "data.bin", c.hash);
        info.byte_offset = c.offset;
        testing::internal::CaptureStderr();
        download(info);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.state, info.state) << info.error_message;
        EXPECT_EQ(c.message, info.error_message);
        EXPECT_TRUE(c.target == m_downloads.read("data.bin")) << m_downloads.read("data.bin").size();
        EXPECT_EQ(c.received, st_seen.bytes.size());
        // A refused answer leaves the bytes before the offset to resume from.
        EXPECT_EQ(c.state == EDS_FAILED, m_downloads.exists(partial("data.bin")));
        if (c.state == EDS_FAILED) {
            EXPECT_TRUE(c.partial == m_downloads.read(partial("data.bin")));
        }
    }
    EXPECT_NE(std::string::npos, m_server.ranges().find(std::to_string(offset) + "-;"));
    EXPECT_NE(std::string::npos, m_server.ranges().find("100000-;"));
    m_server.shiftRanges(0);

    // Without the bytes before the offset there is nothing to resume; the
    // target's own bytes do not count.
    m_server.ignoreRanges(false);
    for (const std::string& bytes : {std::string("short"), std::string()}) {
        m_downloads.write("data.bin", PAYLOAD);
        std::remove(m_downloads.file(partial("data.bin")).c_str());
        if (!bytes.empty())
            m_downloads.write(partial("data.bin"), bytes);
        SDownloadInfo info = ticket(m_server.url("/files/data.bin"), "data.bin", sha256(PAYLOAD));
        info.byte_offset = offset;
        download(info);
        EXPECT_EQ(EDS_FAILED, info.state);
        EXPECT_EQ(bytes, m_downloads.read(partial("data.bin")));
        EXPECT_TRUE(PAYLOAD == m_downloads.read("data.bin"));
    }
}

// Reads whatever a writer puts into a FIFO, on a thread of its own, from
// construction to take(); being there, it lets a writer open the FIFO.
class CFifoReader
{
public:
    explicit CFifoReader(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_NONBLOCK))
    {
        m_thread = std::thread([this] {
            char buffer[4096];
            while (!m_stop) {
                pollfd ready = {m_fd, POLLIN, 0};
                if (poll(&ready, 1, 20) <= 0)
                    continue;
                const ssize_t n = read(m_fd, buffer, sizeof buffer);
                if (n > 0)
                    m_bytes.append(buffer, static_cast<size_t>(n));
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~CFifoReader() { take(); }
    // What was read; the reading stops.
    std::string take()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
        return m_bytes;
    }

private:
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::string m_bytes;
    std::thread m_thread;
};

// A partial file that is not the download's own (a symbolic or hard link,
// a FIFO, a folder), found before the transfer or put there once it has
// started, is removed and the download starts from 0 with a new file:
// nothing is written into a file that has another name.
TEST_F(Downloader, APartialFileThatIsNotItsOwnIsReplacedNeverWrittenThrough)
{
    zvtest::TempDir outside;
    const std::string victim = outside.file("victim");
    const std::string fifo = outside.file("fifo");
    const std::string part = m_downloads.file(partial("data.bin"));
    std::unique_ptr<CFifoReader> reader;
    struct Case {
        const char* name;
        uint32_t offset;
        std::function<void()> make;
        // Made when the transfer has started (its first progress call),
        // after every check made before it.
        bool late;
    };
    const std::vector<Case> cases = {
        {"a link, fresh download", 0, [&] { ASSERT_EQ(0, symlink(victim.c_str(), part.c_str())); }, false},
        // The bytes before the offset are there, behind the link.
        {"a link, resumed", 40000, [&] { ASSERT_EQ(0, symlink(victim.c_str(), part.c_str())); }, false},
        {"a link to nowhere, resumed", 40000,
         [&] { ASSERT_EQ(0, symlink(outside.file("none").c_str(), part.c_str())); }, false},
        {"a folder, fresh download", 0, [&] { ASSERT_EQ(0, mkdir(part.c_str(), 0755)); }, false},
        {"a folder, resumed", 40000, [&] { ASSERT_EQ(0, mkdir(part.c_str(), 0755)); }, false},
        {"a hard link, fresh download", 0, [&] { ASSERT_EQ(0, link(victim.c_str(), part.c_str())); }, false},
        {"a hard link, resumed", 40000, [&] { ASSERT_EQ(0, link(victim.c_str(), part.c_str())); }, false},
        {"a hard link once started", 0, [&] { ASSERT_EQ(0, link(victim.c_str(), part.c_str())); }, true},
        {"a link once started", 0, [&] { ASSERT_EQ(0, symlink(victim.c_str(), part.c_str())); }, true},
        // With a reader on the other end: it would take the payload.
        {"a FIFO once started", 0,
         [&] {
             ASSERT_EQ(0, link(fifo.c_str(), part.c_str()));
             reader.reset(new CFifoReader(fifo));
         },
         true},
    };
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outside.write("victim", PAYLOAD.substr(0, 50000));
        if (c.late)
            st_seen.onFirstProgress = c.make;
        else
            ASSERT_NO_FATAL_FAILURE(c.make());
        SDownloadInfo info = ticket(m_server.url("/files/data.bin"), "data.bin", sha256(PAYLOAD));
        info.byte_offset = c.offset;
        const auto start = std::chrono::steady_clock::now();
        download(info);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(EDS_DONE, info.state) << info.error_message;
        EXPECT_TRUE(PAYLOAD.substr(0, 50000) == outside.read("victim"));
        if (reader) {
            EXPECT_EQ(0u, reader->take().size());
            reader.reset();
        }
        EXPECT_FALSE(outside.exists("none"));
        struct stat target;
        ASSERT_EQ(0, lstat(m_downloads.file("data.bin").c_str(), &target));
        EXPECT_TRUE(S_ISREG(target.st_mode));
        EXPECT_EQ(1u, target.st_nlink);
        EXPECT_TRUE(PAYLOAD == m_downloads.read("data.bin"));
        EXPECT_FALSE(m_downloads.exists(partial("data.bin")));
        EXPECT_EQ(PAYLOAD.size(), st_seen.bytes.size());
        EXPECT_FALSE(st_seen.onFirstProgress) << "made before the first progress call";
        st_seen = SSeen();
        std::remove(m_downloads.file("data.bin").c_str());
    }
}

TEST_F(Downloader, FailuresLeaveTheTargetAlone)
{
    struct Case {
        const char* name;
        std::string url;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"404", m_server.url("/status/404"), "HTTP response code said error"},
        {"500", m_server.url("/status/500"), "HTTP response code said error"},
        {"missing file", m_server.url("/files/none.bin"), "HTTP response code said error"},
        {"empty file", m_server.url("/files/empty.bin"), "Could download nothing: unknown error"},
        {"no server", "http://127.0.0.1:1/x", "Couldn't connect to server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFailsWithoutData(c.url, c.message);
    }
    // A partial answer to a request for the whole file is not the file.
    m_server.rangeUnasked(40000);
    expectFailsWithoutData(m_server.url("/files/data.bin"),
                           "KSStatsClient::CDownloader::_downloadWithCurl() - The server sent part of the file, not "
                           "asked for");
    m_server.rangeUnasked(-1);

    // Failures after bytes arrived: they stay in the partial file, to resume from.
    SDownloadInfo info = ticket(m_server.url("/truncated"), "data.bin", "");
    expectFailureKeepsTarget(info, EDS_FAILED, "Transferred a partial file");
    EXPECT_EQ(std::string(10, 't'), m_downloads.read(partial("data.bin")));

    st_seen = SSeen();
    st_seen.stopWriting = true;
    info = ticket(m_server.url("/files/data.bin"), "data.bin", sha256(PAYLOAD));
    expectFailureKeepsTarget(info, EDS_FAILED, "Failed writing received data to disk/application");
    EXPECT_NE("", st_seen.bytes);

    // A whole transfer with the wrong hash is dropped.
    st_seen = SSeen();
    info = ticket(m_server.url("/files/data.bin"), "data.bin", sha256("other"));
    expectFailureKeepsTarget(info, EDS_BAD_HASH, "Invalid hash file");
    EXPECT_FALSE(m_downloads.exists(partial("data.bin")));
}

TEST_F(Downloader, OnlyHttpAddressesAndTheirRedirectsAreFollowed)
{
    m_server.addRedirect("to-file", fileUrl("data.bin"));
    m_server.addRedirect("loop-a", m_server.url("/redirect/loop-b"));
    m_server.addRedirect("loop-b", m_server.url("/redirect/loop-a"));
    // One more than MAX_REDIRECTS in a row.
    m_server.addRedirect("0", m_server.url("/files/data.bin"));
    for (int i = 1; i <= CDownloader::MAX_REDIRECTS; ++i)
        m_server.addRedirect(std::to_string(i), m_server.url("/redirect/" + std::to_string(i - 1)));
    const std::string tooLong = "/redirect/" + std::to_string(CDownloader::MAX_REDIRECTS);
    const std::string unfollowed =
        "KSStatsClient::CDownloader::_downloadWithCurl() - A redirect without an address to follow";
    struct Case {
        const char* name;
        std::string url;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"file address", fileUrl("data.bin"), "Unsupported protocol"},
        {"other protocol", "ftp://127.0.0.1:1/data.bin", "Unsupported protocol"},
        {"redirect to a file address", m_server.url("/redirect/to-file"), "Unsupported protocol"},
        {"redirect loop", m_server.url("/redirect/loop-a"), "Number of redirects hit maximum amount"},
        {"too many redirects", m_server.url(tooLong), "Number of redirects hit maximum amount"},
        // A 3xx answer without an address: its page is not the file.
        {"302 without an address", m_server.url("/status/302"), unfollowed},
        {"300", m_server.url("/status/300"), unfollowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFailsWithoutData(c.url, c.message);
    }
}

TEST_F(Downloader, AStalledTransferIsGivenUp)
{
    SDownloadInfo info = ticket(m_server.url("/stall"), "stall.bin", "");
    const auto start = std::chrono::steady_clock::now();
    expectFailureKeepsTarget(info, EDS_FAILED, "Timeout was reached");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    // libcurl averages the speed over a few seconds, so the first bytes delay it.
    EXPECT_LT(seconds.count(), 15);
}

TEST_F(Downloader, CallbacksAndWritesThatFailStopTheTransfer)
{
    st_seen.stopProgress = true;
    SDownloadInfo info = ticket(m_server.url("/files/data.bin"), "data.bin", "");
    download(info);
    EXPECT_EQ(EDS_FAILED, info.state);
    EXPECT_EQ("Operation was aborted by an application callback", info.error_message);

    st_seen = SSeen();
    st_seen.stopWriting = true;
    info = ticket(m_server.url("/files/data.bin"), "data.bin", "");
    download(info);
    EXPECT_EQ(EDS_FAILED, info.state);
    EXPECT_EQ("Failed writing received data to disk/application", info.error_message);

    // A full disk: files may grow to 1000 bytes only.
    rlimit before;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 1000;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    m_downloads.write("data.bin", "kept");
    info = ticket(m_server.url("/files/data.bin"), "data.bin", "");
    CDownloader::getInstance().download(info, nullptr);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(EDS_FAILED, info.state);
    EXPECT_EQ("Failed writing received data to disk/application", info.error_message);
    EXPECT_EQ("kept", m_downloads.read("data.bin"));

    // A target that can not be opened.
    info = ticket(m_server.url("/files/data.bin"), "no_dir/data.bin", "");
    CDownloader::getInstance().download(info, nullptr);
    EXPECT_EQ(EDS_FAILED, info.state);
}

TEST_F(Downloader, UnsafeFileNamesAreRefused)
{
    zvtest::TempDir outside;
    for (const std::string& name : {outside.file("x.bin"), std::string("../x.bin"), std::string("a/../../x.bin"),
                                    std::string(".."), std::string("")}) {
        SCOPED_TRACE(name);
        SDownloadInfo info = ticket(m_server.url("/files/data.bin"), name, "");
        download(info);
        EXPECT_EQ(EDS_FAILED, info.state);
        EXPECT_EQ("KSStatsClient::CDownloader::_downloadWithCurl() - Unsafe file name \"" + name + "\"",
                  info.error_message);
        EXPECT_EQ("", st_seen.bytes);
    }
    EXPECT_FALSE(outside.exists("x.bin"));
    // Dots inside names and folders below the directory are fine.
    m_downloads.write("sub/keep", "");
    SDownloadInfo info = ticket(m_server.url("/files/data.bin"), "sub/..data.bin", "");
    download(info);
    EXPECT_EQ(EDS_DONE, info.state) << info.error_message;
}

TEST(DownloaderCallbacks, MissingFunctionsLetTheTransferGoOn)
{
    KSCommon::CBinaryData bytes(std::string("x"), true);
    std::unique_ptr<CDownloaderCbFunctionW> none(makeDownloaderCbFunctionW(
        static_cast<TDownloaderWriteFunction>(nullptr), static_cast<TDownloaderProgressFunction>(nullptr)));
    EXPECT_TRUE(none->write(bytes));
    EXPECT_TRUE(none->progress(1, 0));
    st_seen = SSeen();
    st_seen.stopProgress = true;
    st_seen.stopWriting = true;
    std::unique_ptr<CDownloaderCbFunctionW> progress(makeDownloaderCbFunctionW(&recordProgress));
    EXPECT_TRUE(progress->write(bytes));
    EXPECT_FALSE(progress->progress(1, 0));
    std::unique_ptr<CDownloaderCbFunctionW> write(makeDownloaderCbFunctionW(&recordWrite));
    EXPECT_FALSE(write->write(bytes));
    EXPECT_TRUE(write->progress(1, 0));
}

} // namespace
