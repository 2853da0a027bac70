#include "platform/ksdownloader/downloader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include <curl/curl.h>

#include "platform/kscommon/binary_data.h"
#include "platform/kscommon/hash.h"

namespace KSStatsClient
{

struct CDownloader::SCurlCallbackInfo {
    SCurlCallbackInfo(const std::string& path, IDownloaderCallbackWrapper* wrapper, bool resume)
        : path(path), wrapper(wrapper), resume(resume), redirectBody(false), curl(nullptr)
    {
    }

    // The partial file, renamed over the target once the transfer is whole
    // and checked.
    std::string path;
    // Opened when the first data arrive; closed with the record.
    std::ofstream file;
    IDownloaderCallbackWrapper* wrapper;
    // The bytes before the offset are in the file: append to them, unless
    // the server answers with the whole file.
    bool resume;
    // A redirect answer that could not be followed brought a body: the
    // transfer stopped without writing it.
    bool redirectBody;
    CURL* curl;
};

const char* const CDownloader::PARTIAL_SUFFIX = ".part";

namespace
{

const char* const NO_HASH_WARNING =
    "KSStatsClient::CDownloader::_downloadWithCurl() - Warning: no hash function especified";

// True when name stays inside the directory it is joined to: not absolute,
// no ".." part.
bool isSafeFileName(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

int progressCallback(void* info, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t uploadTotal,
                     curl_off_t uploadNow)
{
    return CDownloader::_progressFunctionCurlCallback(info, static_cast<double>(downloadTotal),
                                                      static_cast<double>(downloadNow),
                                                      static_cast<double>(uploadTotal), static_cast<double>(uploadNow));
}

void finish(SDownloadInfo& info, EDownloadState state, const std::string& message)
{
    info.state = state;
    info.error_message = message;
}

// Flushes the file at path to the disk, so that a rename never makes a
// file whose bytes are not there yet.
bool syncFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}

} // namespace

CDownloader& CDownloader::getInstance()
{
    static CDownloader instance;
    return instance;
}

CDownloader::CDownloader() : m_connectTimeout(CONNECT_TIMEOUT_SECONDS), m_stallTimeout(STALL_TIMEOUT_SECONDS)
{
    curl_global_init(CURL_GLOBAL_ALL);
}

CDownloader::~CDownloader()
{
    curl_global_cleanup();
}

void CDownloader::setTimeouts(long connectSeconds, long stallSeconds)
{
    m_connectTimeout = connectSeconds;
    m_stallTimeout = stallSeconds;
}

void CDownloader::download(SDownloadInfo& info, IDownloaderCallbackWrapper* wrapper)
{
    info.state = EDS_DOWNLOADING;
    try {
        _downloadWithCurl(info, wrapper);
    } catch (...) {
        finish(info, EDS_FAILED, "Unexpected unknown error");
    }
}

void CDownloader::_downloadWithCurl(SDownloadInfo& info, IDownloaderCallbackWrapper* wrapper)
{
    if (!isSafeFileName(info.filename)) {
        finish(info, EDS_FAILED,
               "KSStatsClient::CDownloader::_downloadWithCurl() - Unsafe file name \"" + info.filename + "\"");
        return;
    }
    const std::string partial = info.full_filename + PARTIAL_SUFFIX;
    const bool resume = info.state == EDS_DOWNLOADING && info.byte_offset != 0;
    if (resume) {
        // The partial file keeps exactly the bytes before the offset.
        struct stat status;
        if (stat(partial.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_size < static_cast<off_t>(info.byte_offset) || truncate(partial.c_str(), info.byte_offset) != 0) {
            finish(info, EDS_FAILED,
                   "KSStatsClient::CDownloader::_downloadWithCurl() - Can not resume: the file does not hold the "
                   "bytes before the offset");
            return;
        }
    }

    SCurlCallbackInfo record(partial, wrapper, resume);
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        throw std::bad_alloc();
    record.curl = curl;
    const std::string range = std::to_string(info.byte_offset) + "-";
    curl_easy_setopt(curl, CURLOPT_URL, info.url.c_str());
    // The server's addresses, its redirects' too, reach nothing but the web.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CDownloader::_writeFunctionCurlCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &record);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &progressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &record);
    // An HTTP error is a failure, not a file holding the error page.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_connectTimeout);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_stallTimeout);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (resume)
        curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    record.curl = nullptr;

    // The target is replaced only below, by a whole and checked file; a
    // failed transfer leaves its bytes in the partial file to resume from.
    if (record.redirectBody) {
        finish(info, EDS_FAILED,
               "KSStatsClient::CDownloader::_downloadWithCurl() - A redirect without an address to follow");
        return;
    }
    if (result != CURLE_OK) {
        finish(info, EDS_FAILED, curl_easy_strerror(result));
        return;
    }
    if (!record.file.is_open()) {
        finish(info, EDS_FAILED, "Could download nothing: unknown error");
        return;
    }
    record.file.close();
    if (record.file.fail() || !syncFile(partial)) {
        finish(info, EDS_FAILED, curl_easy_strerror(CURLE_WRITE_ERROR));
        return;
    }
    if (info.hash_function == KSCommon::EHF_NONE) {
        // A hash under a name this client does not know cannot be checked:
        // the file is not taken as good.
        if (!info.hash.empty()) {
            unlink(partial.c_str());
            finish(info, EDS_BAD_HASH, "Unknown hash function: the file can not be checked");
            return;
        }
        std::cerr << NO_HASH_WARNING << std::endl;
    } else if (!KSCommon::CHash::testFile(info.hash_function, partial, info.hash)) {
        unlink(partial.c_str());
        finish(info, EDS_BAD_HASH, "Invalid hash file");
        return;
    }
    if (rename(partial.c_str(), info.full_filename.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        unlink(partial.c_str());
        finish(info, EDS_FAILED,
               "KSStatsClient::CDownloader::_downloadWithCurl() - Can not replace the file: " + reason);
        return;
    }
    finish(info, EDS_DONE, "");
}

size_t CDownloader::_writeFunctionCurlCallback(char* data, size_t size, size_t count, void* info)
{
    SCurlCallbackInfo* record = static_cast<SCurlCallbackInfo*>(info);
    if (record == nullptr)
        return 0;
    const size_t bytes = size * count;
    if (!record->file.is_open()) {
        long code = 0;
        curl_easy_getinfo(record->curl, CURLINFO_RESPONSE_CODE, &code);
        // Redirects that are followed bring no data here; the body of one
        // that can not be followed is not the file.
        if (code >= 300 && code < 400) {
            record->redirectBody = true;
            return 0;
        }
        // An HTTP server that ignores the range sends the whole file.
        const bool append = record->resume && code != 200;
        record->file.open(record->path, std::ios::binary | std::ios::out | (append ? std::ios::app : std::ios::trunc));
        if (record->file.fail())
            return 0;
    }
    // Flushed at once, so that a full disk stops the transfer here.
    record->file.write(data, static_cast<std::streamsize>(bytes));
    record->file.flush();
    if (record->file.fail())
        return 0;
    if (record->wrapper != nullptr) {
        const KSCommon::CBinaryData view(reinterpret_cast<unsigned char*>(data), static_cast<uint32_t>(bytes), false,
                                         false);
        if (!record->wrapper->write(view))
            return 0;
    }
    return bytes;
}

int CDownloader::_progressFunctionCurlCallback(void* info, double downloadTotal, double downloadNow, double, double)
{
    SCurlCallbackInfo* record = static_cast<SCurlCallbackInfo*>(info);
    if (record == nullptr || record->wrapper == nullptr)
        return 0;
    return record->wrapper->progress(downloadTotal, downloadNow) ? 0 : 1;
}

} // namespace KSStatsClient
