#include "platform/ksdownloader/downloader.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <curl/curl.h>

#include "platform/kscommon/binary_data.h"
#include "platform/kscommon/hash.h"
#include "platform/kscommon/utils.h"

namespace KSStatsClient
{

struct CDownloader::SCurlCallbackInfo {
    SCurlCallbackInfo(const std::string& path, IDownloaderCallbackWrapper* wrapper, uint32_t offset)
        : path(path), wrapper(wrapper), offset(offset)
    {
    }
    ~SCurlCallbackInfo()
    {
        if (file >= 0)
            close(file);
    }
    SCurlCallbackInfo(const SCurlCallbackInfo&) = delete;
    SCurlCallbackInfo& operator=(const SCurlCallbackInfo&) = delete;

    // The partial file, renamed over the target once the transfer is whole
    // and checked.
    std::string path;
    // Opened (see openOwnFile) when the first data arrive; closed with the
    // record.
    int file = -1;
    IDownloaderCallbackWrapper* wrapper;
    // Resuming from this offset (0 for a whole download): the bytes before
    // it are in the file, and an answer that starts there is appended.
    uint32_t offset;
    // A redirect answer that could not be followed brought a body: the
    // transfer stopped without writing it.
    bool redirectBody = false;
    // A partial answer that does not start at the offset, or one to a
    // request without a range: the transfer stopped without writing it.
    // Where it started (-1 when it did not say).
    bool misplacedRange = false;
    bool unaskedRange = false;
    long long rangeStart = -1;
    // The partial file to append to was not the download's own any more
    // (removed): the transfer stopped, to start again from 0.
    bool restart = false;
    // The Content-Range header of the latest answer ("" without one), and
    // its status once the transfer has ended.
    std::string contentRange;
    long responseCode = 0;
    // The partial file holds the whole file already: nothing to write.
    bool whole = false;
    CURL* curl = nullptr;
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

// Opens the partial file at path to write (flags: O_CREAT or O_APPEND),
// never a file that has another name: without following a link or
// blocking (a FIFO opens at once or not at all), then what was opened is
// checked. What stands there and is not a regular file of one link (a
// symbolic or hard link, a FIFO, a folder) is removed once, removed set,
// and the open tried again; with O_CREAT only a new file is then taken.
// The descriptor, or -1 with errno.
int openOwnFile(const std::string& path, int flags, bool& removed)
{
    removed = false;
    for (;;) {
        const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, 0644);
        const int openError = errno;
        struct stat status;
        if (fd >= 0 ? fstat(fd, &status) != 0 : lstat(path.c_str(), &status) != 0) {
            const int error = fd >= 0 ? errno : openError;
            if (fd >= 0)
                close(fd);
            errno = error;
            return -1;
        }
        const bool own = S_ISREG(status.st_mode) && status.st_nlink == 1;
        if (own && fd >= 0)
            return fd;
        if (fd >= 0)
            close(fd);
        if (own) {
            errno = openError;
            return -1;
        }
        if (removed || std::remove(path.c_str()) != 0)
            return -1;
        removed = true;
        if ((flags & O_CREAT) != 0)
            flags |= O_EXCL;
    }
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

// Reads the decimal number at p and moves past it; false without a digit
// or for a number too large.
bool readNumber(const char*& p, long long& value)
{
    if (*p < '0' || *p > '9')
        return false;
    value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value > (LLONG_MAX - 9) / 10)
            return false;
        value = value * 10 + (*p - '0');
    }
    return true;
}

// "bytes FIRST-LAST/TOTAL" or "bytes */TOTAL": first (-1 for "*") and
// total (-1 for "*"); false for any other text.
bool parseContentRange(const std::string& text, long long& first, long long& total)
{
    if (text.compare(0, 6, "bytes ") != 0)
        return false;
    const char* p = text.c_str() + 6;
    long long last = 0;
    first = -1;
    if (*p == '*')
        ++p;
    else if (!readNumber(p, first) || *p++ != '-' || !readNumber(p, last) || last < first)
        return false;
    if (*p++ != '/')
        return false;
    total = -1;
    if (*p == '*')
        return p[1] == '\0';
    return readNumber(p, total) && *p == '\0';
}

// Keeps the Content-Range of the latest answer; a redirect's headers are
// followed by those of the next answer, which begin with its status line.
size_t headerCallback(char* data, size_t size, size_t count, void* info)
{
    CDownloader::SCurlCallbackInfo* record = static_cast<CDownloader::SCurlCallbackInfo*>(info);
    const size_t bytes = size * count;
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
        record->contentRange.clear();
    } else if (strncasecmp(line.c_str(), "Content-Range:", 14) == 0) {
        const size_t value = line.find_first_not_of(" \t", 14);
        record->contentRange = value == std::string::npos ? "" : line.substr(value);
    }
    return bytes;
}

const char* const WHERE = "KSStatsClient::CDownloader::_downloadWithCurl() - ";

// One request for the record's file from its offset on, answered into the
// record; the result of the transfer.
CURLcode transfer(const std::string& url, CDownloader::SCurlCallbackInfo& record, long connectTimeout,
                  long stallTimeout)
{
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        throw std::bad_alloc();
    record.curl = curl;
    const std::string range = std::to_string(record.offset) + "-";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The server's addresses, its redirects' too, reach nothing but the web.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, CDownloader::MAX_REDIRECTS);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CDownloader::_writeFunctionCurlCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &record);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &headerCallback);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &record);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &progressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &record);
    // An HTTP error is a failure, not a file holding the error page.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallTimeout);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (record.offset != 0)
        curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &record.responseCode);
    curl_easy_cleanup(curl);
    record.curl = nullptr;
    return result;
}

// Makes the partial file ready for a transfer from offset: one that is not
// the download's own goes, and the download starts from 0 (offset set so);
// resuming, it keeps exactly the bytes before the offset. The failure's
// text, or "".
std::string preparePartialFile(const std::string& partial, uint32_t& offset)
{
    bool removed = false;
    const int fd = openOwnFile(partial, 0, removed);
    const int error = errno;
    if (removed)
        offset = 0;
    if (fd < 0 && error != ENOENT)
        return std::string(WHERE) + "Can not use " + partial + ": " + std::strerror(error);
    bool kept = true;
    if (offset != 0) {
        struct stat status;
        kept = fd >= 0 && fstat(fd, &status) == 0 && status.st_size >= static_cast<off_t>(offset) &&
               ftruncate(fd, offset) == 0;
    }
    if (fd >= 0)
        close(fd);
    return kept ? "" : std::string(WHERE) + "Can not resume: the file does not hold the bytes before the offset";
}

// The transfer from offset into the partial file, result its outcome. A
// resume that finds nothing from the offset on (416) has a whole partial
// file when the server gives the offset as the file's length; else, and
// when the partial file stopped being the download's own, the download
// starts again from 0. The record of the last transfer.
std::unique_ptr<CDownloader::SCurlCallbackInfo> transferFrom(uint32_t offset, const std::string& url,
                                                             const std::string& partial,
                                                             IDownloaderCallbackWrapper* wrapper, long connectTimeout,
                                                             long stallTimeout, CURLcode& result)
{
    auto record = std::make_unique<CDownloader::SCurlCallbackInfo>(partial, wrapper, offset);
    result = transfer(url, *record, connectTimeout, stallTimeout);
    if (offset != 0 && result == CURLE_HTTP_RETURNED_ERROR && record->responseCode == 416) {
        long long first = 0;
        long long total = -1;
        if (parseContentRange(record->contentRange, first, total) && total == static_cast<long long>(offset)) {
            result = CURLE_OK;
            record->whole = true;
        } else {
            record->restart = true;
        }
    }
    if (record->restart) {
        record = std::make_unique<CDownloader::SCurlCallbackInfo>(partial, wrapper, 0);
        result = transfer(url, *record, connectTimeout, stallTimeout);
    }
    return record;
}

// Why the transfer's answer is not the file (a redirect's page, bytes from
// elsewhere than the offset, a range not asked for, a transfer error), or
// "" when it is.
std::string answerFailure(const CDownloader::SCurlCallbackInfo& record, CURLcode result)
{
    if (record.redirectBody)
        return std::string(WHERE) + "A redirect without an address to follow";
    if (record.misplacedRange)
        return std::string(WHERE) + "The server sent bytes from " +
               (record.rangeStart < 0 ? std::string("an unknown place") : std::to_string(record.rangeStart)) +
               ", not from " + std::to_string(record.offset);
    if (record.unaskedRange)
        return std::string(WHERE) + "The server sent part of the file, not asked for";
    if (result != CURLE_OK)
        return curl_easy_strerror(result);
    return "";
}

// Closes the partial file the answer was written to, flushed to the disk
// first, so that the rename never makes a file whose bytes are not there
// yet. An empty answer (200) is the empty file when the ticket has a hash
// that can tell it from a server that sent nothing. The failure's text, or
// "".
std::string closeWrittenFile(const SDownloadInfo& info, CDownloader::SCurlCallbackInfo& record)
{
    const bool checked = info.hash_function != KSCommon::EHF_NONE || !info.hash.empty();
    if (record.file < 0 && !record.whole && checked && record.responseCode == 200) {
        bool replaced = false;
        record.file = openOwnFile(record.path, O_CREAT, replaced);
        if (record.file < 0 || ftruncate(record.file, 0) != 0)
            return curl_easy_strerror(CURLE_WRITE_ERROR);
    }
    if (record.file < 0 && !record.whole)
        return "Could download nothing: unknown error";
    const int file = record.file;
    record.file = -1;
    const bool flushed = file < 0 || fsync(file) == 0;
    if ((file >= 0 && close(file) != 0) || !flushed)
        return curl_easy_strerror(CURLE_WRITE_ERROR);
    return "";
}

// Checks the whole partial file against the ticket's hash; a file that
// fails (or that no known hash can check) is removed and the ticket
// finished. Without any hash the file is taken, with a warning.
bool hashMatches(SDownloadInfo& info, const std::string& partial)
{
    if (info.hash_function == KSCommon::EHF_NONE) {
        if (info.hash.empty()) {
            std::cerr << NO_HASH_WARNING << std::endl;
            return true;
        }
        unlink(partial.c_str());
        finish(info, EDS_BAD_HASH, "Unknown hash function: the file can not be checked");
        return false;
    }
    if (KSCommon::CHash::testFile(info.hash_function, partial, info.hash))
        return true;
    unlink(partial.c_str());
    finish(info, EDS_BAD_HASH, "Invalid hash file");
    return false;
}

// Renames the checked partial file over the target and finishes the ticket.
void replaceTarget(SDownloadInfo& info, const std::string& partial)
{
    if (rename(partial.c_str(), info.full_filename.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        unlink(partial.c_str());
        finish(info, EDS_FAILED, std::string(WHERE) + "Can not replace the file: " + reason);
        return;
    }
    finish(info, EDS_DONE, "");
}

// Whether the body of the latest answer is the file, and whether it is
// appended to the partial file (a partial answer from the offset) or
// replaces it (any other answer, such as that of a server that ignores the
// range). A redirect's page, a partial answer from elsewhere or one not
// asked for are not the file: the record says which.
bool answerIsTheFile(CDownloader::SCurlCallbackInfo& record, bool& append)
{
    long code = 0;
    curl_easy_getinfo(record.curl, CURLINFO_RESPONSE_CODE, &code);
    // Redirects that are followed bring no data here.
    if (code >= 300 && code < 400) {
        record.redirectBody = true;
        return false;
    }
    if (code == 206 && record.offset == 0) {
        record.unaskedRange = true;
        return false;
    }
    append = code == 206;
    if (append) {
        long long total = 0;
        if (!parseContentRange(record.contentRange, record.rangeStart, total))
            record.rangeStart = -1;
        if (record.rangeStart != static_cast<long long>(record.offset)) {
            record.misplacedRange = true;
            return false;
        }
    }
    return true;
}

// Opens the partial file for the first bytes of an answer that is the file;
// false stops the transfer.
bool openForAnswer(CDownloader::SCurlCallbackInfo& record)
{
    bool append = false;
    if (!answerIsTheFile(record, append))
        return false;
    bool removed = false;
    record.file = openOwnFile(record.path, append ? O_APPEND : O_CREAT, removed);
    // The bytes before the offset went with a file that was not the
    // download's own: from 0 again.
    if (record.file < 0 && append && removed)
        record.restart = true;
    return record.file >= 0 && (append || ftruncate(record.file, 0) == 0);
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
        finish(info, EDS_FAILED, std::string(WHERE) + "Unsafe file name \"" + info.filename + "\"");
        return;
    }
    const std::string partial = info.full_filename + PARTIAL_SUFFIX;
    uint32_t offset = info.state == EDS_DOWNLOADING ? info.byte_offset : 0;
    std::string failure = preparePartialFile(partial, offset);
    if (!failure.empty()) {
        finish(info, EDS_FAILED, failure);
        return;
    }
    CURLcode result = CURLE_OK;
    std::unique_ptr<SCurlCallbackInfo> record =
        transferFrom(offset, info.url, partial, wrapper, m_connectTimeout, m_stallTimeout, result);
    // The target is replaced only by a whole and checked file; a failed
    // transfer leaves its bytes in the partial file to resume from.
    failure = answerFailure(*record, result);
    if (failure.empty())
        failure = closeWrittenFile(info, *record);
    if (!failure.empty()) {
        finish(info, EDS_FAILED, failure);
        return;
    }
    if (hashMatches(info, partial))
        replaceTarget(info, partial);
}

size_t CDownloader::_writeFunctionCurlCallback(char* data, size_t size, size_t count, void* info)
{
    SCurlCallbackInfo* record = static_cast<SCurlCallbackInfo*>(info);
    if (record == nullptr)
        return 0;
    const size_t bytes = size * count;
    if (record->file < 0 && !openForAnswer(*record))
        return 0;
    // Written at once, so that a full disk stops the transfer here.
    if (!KSCommon::writeAll(record->file, data, bytes))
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
