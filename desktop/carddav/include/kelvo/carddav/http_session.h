// HTTP to one address-book server through libcurl: connections kept open
// between requests, a few requests in flight at once, timeouts, and the
// server's certificate always checked.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kelvo::carddav {

struct ServerAccess {
    std::string user;      // none: no authentication
    std::string password;  // kept here only; never logged or shown
    std::string caFile;    // certificates to trust instead of the system's
    long connectTimeoutMs = 15'000;
    // A request that moves no byte for this long is given up.
    long stallTimeoutMs = 60'000;
    int inFlight = 4;
};

struct HttpRequest {
    std::string method;  // "PUT", "PROPFIND", ...
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    bool followRedirects = false;
};

struct HttpResponse {
    long status = 0;                  // 0 when no answer came
    std::string failure;              // why no answer came ("Connection refused")
    bool certificateRefused = false;  // the server's certificate did not check out
    std::string etag;                 // the ETag header, as sent
    std::string contentType;
    std::string location;  // where a redirect pointed, or the final URL followed
    std::string body;

    bool answered() const { return status != 0; }
    bool ok() const { return status >= 200 && status < 300; }
};

class HttpSession {
public:
    explicit HttpSession(ServerAccess access);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    HttpResponse Send(const HttpRequest& request);

    // Sends every request, `access.inFlight` at a time, and hands each
    // answer to `done` (on this thread) as it comes, with the request's
    // index. `done` answers false to send no more requests; the answers of
    // those already sent are still handed on.
    void SendAll(std::span<const HttpRequest> requests,
                 const std::function<bool(std::size_t, HttpResponse&&)>& done);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelvo::carddav
