#pragma once

#include <cstddef>
#include <string>

#include "platform/ksdownloader/downloader_callback.h"
#include "platform/ksstatsclient/download_info.h"

namespace KSStatsClient
{

// Fetches the files that download tickets point to (launcher side only: it
// is the one part of the platform over libcurl). download blocks until the
// transfer ends and leaves the outcome in the ticket: EDS_DONE, EDS_BAD_HASH
// ("Invalid hash file") or EDS_FAILED with the reason; it never throws.
//
// The file written is the ticket's full_filename; a ticket whose filename is
// absolute or climbs out with ".." fails without writing. The bytes arrive in
// a partial file beside it (full_filename and PARTIAL_SUFFIX), whose hash is
// checked once the transfer is whole; only then is it renamed over the
// target, so on any failure the target keeps its bytes. A failed transfer
// leaves the partial file to resume from, a bad hash removes it. Nothing is
// written into a file that has another name: a partial file that is not a
// regular file of one link (a symbolic or hard link, a FIFO, a folder),
// found before the transfer or when its first bytes arrive, is removed and
// the download starts from 0 with a new file. An empty answer (200) is the
// empty file when the ticket has a hash to check it by; without one it
// fails as a transfer that brought nothing.
//
// A non-zero byte_offset resumes: the bytes before it must already be in the
// partial file, later ones are replaced, and the hash is checked over the
// whole file. Only a partial answer (206) whose Content-Range starts at the
// offset is appended; one that starts elsewhere, or one to a request
// without a range, fails the download, the partial file kept; a whole
// answer (200) replaces the partial file. A 416 whose Content-Range gives
// the offset as the file's length finds the partial file whole: it is
// checked and renamed; another 416 starts the download again from 0.
//
// Only http and https addresses are fetched, also as redirects, which are
// followed up to MAX_REDIRECTS times. HTTP error answers, and redirects that
// can not be followed, fail the download without writing their page.
class CDownloader
{
public:
    // The record a transfer's callbacks share (defined with them).
    struct SCurlCallbackInfo;

    // Seconds to wait for a connection, and a transfer that receives nothing
    // for this long is given up.
    static const long CONNECT_TIMEOUT_SECONDS = 30;
    static const long STALL_TIMEOUT_SECONDS = 60;
    static const long MAX_REDIRECTS = 5;
    static const char* const PARTIAL_SUFFIX;

    // Created on first use, destroyed at exit; it holds libcurl's
    // process-wide set-up.
    static CDownloader& getInstance();

    // Sets the ticket's state to EDS_DOWNLOADING, transfers, and records the
    // outcome; wrapper may be null and stays the caller's.
    void download(SDownloadInfo& info, IDownloaderCallbackWrapper* wrapper);

    // For callers on slow or fast links (and tests): the two time limits.
    void setTimeouts(long connectSeconds, long stallSeconds);

    // The transfer callbacks; info is the SCurlCallbackInfo. The write
    // callback returns the bytes it took (fewer stop the transfer), the
    // progress callback non-zero to stop.
    static size_t _writeFunctionCurlCallback(char* data, size_t size, size_t count, void* info);
    static int _progressFunctionCurlCallback(void* info, double downloadTotal, double downloadNow, double uploadTotal,
                                             double uploadNow);

private:
    CDownloader();
    ~CDownloader();
    CDownloader(const CDownloader&) = delete;
    CDownloader& operator=(const CDownloader&) = delete;

    void _downloadWithCurl(SDownloadInfo& info, IDownloaderCallbackWrapper* wrapper);

    long m_connectTimeout;
    long m_stallTimeout;
};

} // namespace KSStatsClient
