/*
 * Serves canned HTTP answers on the loopback address from one thread, for tests of a downloading
 * client. serve takes one client at a time; answer reads its request, logs the range asked for and
 * chooses by path between files, redirects, error pages and bodies that stall or stop short. The
 * tables and the range log are shared with the test's thread under m_mutex, and setting m_stop
 * ends the polling loops.
 */
#include "tests/support/http_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zvtest
{

namespace
{

// The longest a poll waits, in milliseconds, before m_stop is looked at again; it bounds the delay
// an idle server adds to the destructor.
const int POLL_MS = 50;

// False when the client is gone.
bool sendAll(int client, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from there. MSG_NOSIGNAL makes
        // a closed connection an error return, where SIGPIPE would end the test process.
        ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// length is what the header announces and may exceed what the caller sends. extra holds whole
// header lines, each with its own line end.
std::string head(int status, const std::string& reason, uint64_t length, const std::string& extra = "")
{
    return "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(length) +
           "\r\n" + extra + "Connection: close\r\n\r\n";
}

} // namespace

HttpServer::HttpServer()
    : m_listener(-1), m_port(0), m_stop(false), m_ignoreRanges(false), m_rangeShift(0), m_unaskedRange(-1)
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, so the system picks a free one and getsockname reads it
    // back; servers can therefore run side by side.
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 8) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("HttpServer: can not listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&HttpServer::serve, this);
}

HttpServer::~HttpServer()
{
    // The order matters: the thread uses the listener until it ends, so the socket is closed only
    // after the join.
    m_stop = true;
    m_thread.join();
    close(m_listener);
}

std::string HttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void HttpServer::addFile(const std::string& name, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files[name] = bytes;
}

void HttpServer::addRedirect(const std::string& name, const std::string& location)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_redirects[name] = location;
}

std::string HttpServer::ranges()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ranges;
}

bool HttpServer::find(const std::map<std::string, std::string>& table, const std::string& name, std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = table.find(name);
    if (it == table.end())
        return false;
    // Copied out under the lock, so that the answer is sent without it and a slow client does not
    // hold up addFile.
    value = it->second;
    return true;
}

void HttpServer::serve()
{
    while (!m_stop) {
        pollfd ready = {m_listener, POLLIN, 0};
        // A timeout and an error both lead back to the m_stop check.
        if (poll(&ready, 1, POLL_MS) <= 0)
            continue;
        int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        answer(client);
        close(client);
    }
}

void HttpServer::answer(int client)
{
    std::string request;
    char buffer[1024];
    // A request may arrive in pieces; the blank line ends its headers. A client that closes before
    // that gets no answer and no entry in m_ranges.
    while (request.find("\r\n\r\n") == std::string::npos && !m_stop) {
        pollfd ready = {client, POLLIN, 0};
        if (poll(&ready, 1, POLL_MS) <= 0)
            continue;
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<size_t>(n));
    }
    const size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    std::string range;
    const size_t rangeAt = request.find("\r\nRange: bytes=");
    if (rangeAt != std::string::npos) {
        // 15 is the length of the text searched for, line break included, so "bytes=100-" leaves
        // "100-".
        const size_t from = rangeAt + 15;
        range = request.substr(from, request.find("\r\n", from) - from);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A request without a range adds an empty entry: a plain request and then one from byte
        // 100 give ";100-;".
        m_ranges += range + ";";
    }

    if (path.compare(0, 8, "/status/") == 0) {
        const std::string page = "<html><body>error " + path.substr(8) + "</body></html>";
        sendAll(client, head(std::atoi(path.c_str() + 8), "Error", page.size()) + page);
    } else if (path.compare(0, 7, "/zeros/") == 0) {
        uint64_t left = std::strtoull(path.c_str() + 7, nullptr, 10);
        sendAll(client, head(200, "OK", left));
        // One block is sent repeatedly, so a huge length needs little memory: 150000 goes out as
        // 65536, 65536 and 18928 bytes.
        const std::string zeros(64 * 1024, '\0');
        while (left > 0 && !m_stop) {
            const size_t part = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
            if (!sendAll(client, zeros.substr(0, part)))
                return;
            left -= part;
        }
    } else if (path == "/stall") {
        // Announces 1000 bytes but sends 10 and keeps the connection open, so the client waits for
        // the other 990.
        sendAll(client, head(200, "OK", 1000) + std::string(10, 's'));
        // Until the client gives up (its end closes) or the server stops.
        while (!m_stop) {
            pollfd ready = {client, POLLIN, 0};
            if (poll(&ready, 1, POLL_MS) > 0 && recv(client, buffer, sizeof buffer, 0) <= 0)
                return;
        }
    } else if (path == "/truncated") {
        // Here the return lets serve close the connection, so the client sees the body end 990
        // bytes early.
        sendAll(client, head(200, "OK", 1000) + std::string(10, 't'));
    } else if (path.compare(0, 10, "/redirect/") == 0) {
        std::string location;
        if (!find(m_redirects, path.substr(10), location)) {
            sendAll(client, head(404, "Not Found", 0));
        } else {
            const std::string page = "<html><body>moved</body></html>";
            sendAll(client, head(302, "Found", page.size(), "Location: " + location + "\r\n") + page);
        }
    } else if (path.compare(0, 7, "/files/") == 0) {
        std::string bytes;
        // Set after the log entry, so ranges() still shows that the client asked for none while it
        // gets a partial answer.
        if (range.empty() && m_unaskedRange >= 0)
            range = std::to_string(m_unaskedRange) + "-";
        if (!find(m_files, path.substr(7), bytes)) {
            sendAll(client, head(404, "Not Found", 0));
        } else if (range.empty() || m_ignoreRanges) {
            sendAll(client, head(200, "OK", bytes.size()) + bytes);
        } else {
            // strtol stops at the dash and the end of the range is not used: "100-199" is answered
            // from 100 to the end of the file.
            const long asked = std::strtol(range.c_str(), nullptr, 10);
            // With a shift of 10, a request from 100 is answered from 110; a start below 0 becomes
            // 0.
            const size_t from = static_cast<size_t>(std::max(0L, asked + m_rangeShift));
            if (from >= bytes.size()) {
                sendAll(client, head(416, "Range Not Satisfiable", 0,
                                     "Content-Range: bytes */" + std::to_string(bytes.size()) + "\r\n"));
            } else {
                // The last position is inclusive: from 4 in a file of 10 bytes gives "bytes
                // 4-9/10" and a length of 6.
                const std::string contentRange = "Content-Range: bytes " + std::to_string(from) + "-" +
                                                 std::to_string(bytes.size() - 1) + "/" + std::to_string(bytes.size()) +
                                                 "\r\n";
                sendAll(client, head(206, "Partial Content", bytes.size() - from, contentRange) + bytes.substr(from));
            }
        }
    } else {
        sendAll(client, head(404, "Not Found", 0));
    }
}

} // namespace zvtest
