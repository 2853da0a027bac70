#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace zvtest
{

// A small HTTP/1.0 server on 127.0.0.1, on a thread of its own, for
// download tests; one connection at a time.
//   GET /files/NAME  the bytes added under NAME; "Range: bytes=N-" gives 206
//                    with the bytes from N on and their Content-Range (416
//                    with "Content-Range: bytes */SIZE" past the end),
//                    unless ranges are ignored
//   GET /status/N    status N with a small HTML page
//   GET /zeros/N     N zero bytes, made as they are sent
//   GET /stall       announces 1000 bytes, sends 10, then sends nothing
//                    until the client or the server gives up
//   GET /truncated   announces 1000 bytes, sends 10, then closes
//   GET /redirect/NAME  302 to the address added under NAME, with a page
class HttpServer
{
public:
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // "http://127.0.0.1:PORT" followed by path.
    std::string url(const std::string& path) const;
    void addFile(const std::string& name, const std::string& bytes);
    void addRedirect(const std::string& name, const std::string& location);
    // Answers range requests with the whole file and 200.
    void ignoreRanges(bool ignore) { m_ignoreRanges = ignore; }
    // Answers a range request from N with the bytes from N + shift on (as
    // Content-Range says), as a faulty server or cache may.
    void shiftRanges(long shift) { m_rangeShift = shift; }
    // Answers a request without a range as one from N on (206), as a faulty
    // server or cache may; -1 (the default) answers it whole.
    void rangeUnasked(long from) { m_unaskedRange = from; }
    // Range headers received so far, in order ("" for none).
    std::string ranges();

private:
    void serve();
    void answer(int client);
    // The value under name in one of the tables, under the lock.
    bool find(const std::map<std::string, std::string>& table, const std::string& name, std::string& value);

    int m_listener;
    int m_port;
    std::atomic<bool> m_stop;
    std::atomic<bool> m_ignoreRanges;
    std::atomic<long> m_rangeShift;
    std::atomic<long> m_unaskedRange;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::map<std::string, std::string> m_redirects;
    std::string m_ranges;
    std::thread m_thread;
};

} // namespace zvtest
