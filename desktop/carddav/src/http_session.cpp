#include <curl/curl.h>
#include <kelvo/carddav/http_session.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace kelvo::carddav {
namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl could not start");
    });
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(data, size * count);
    return size * count;
}

bool StartsWithName(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    return true;
}

std::string HeaderValue(std::string_view line, std::size_t nameSize) {
    std::string_view value = line.substr(nameSize + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
    return std::string(value);
}

struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::size_t index = 0;
    bool usedDigest = false;
    bool digestOffered = false;  // a 401 asked for Digest
    bool basicOffered = false;
    HttpResponse response;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        curl_slist_free_all(headers);
        if (easy != nullptr) curl_easy_cleanup(easy);
    }
};

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* target) {
    Transfer& transfer = *static_cast<Transfer*>(target);
    auto& response = transfer.response;
    const std::string_view line(data, size * count);
    // A new status line (after a redirect or a 100 Continue) starts over.
    if (line.substr(0, 5) == "HTTP/") {
        response.etag.clear();
        response.contentType.clear();
        response.location.clear();
    } else if (StartsWithName(line, "etag")) {
        response.etag = HeaderValue(line, 4);
    } else if (StartsWithName(line, "content-type")) {
        response.contentType = HeaderValue(line, 12);
    } else if (StartsWithName(line, "location")) {
        response.location = HeaderValue(line, 8);
    } else if (StartsWithName(line, "www-authenticate")) {
        const std::string scheme = HeaderValue(line, 16).substr(0, 6);
        if (scheme.size() >= 6 && (scheme[0] | 0x20) == 'd' && (scheme[1] | 0x20) == 'i')
            transfer.digestOffered = true;
        if (scheme.size() >= 5 && (scheme[0] | 0x20) == 'b' && (scheme[1] | 0x20) == 'a')
            transfer.basicOffered = true;
    }
    return size * count;
}

}  // namespace

struct HttpSession::Impl {
    ServerAccess access;
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    // Basic goes with the first request; a server that asks for Digest alone
    // gets Digest from then on (a challenge and an answer per request).
    bool digest = false;

    explicit Impl(ServerAccess given) : access(std::move(given)) {
        GlobalInit();
        multi = curl_multi_init();
        share = curl_share_init();
        if (multi == nullptr || share == nullptr) throw std::runtime_error("libcurl: no memory");
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        const long inFlight = std::max(1, access.inFlight);
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, inFlight);
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, inFlight);
        // No HTTP/1.1 pipelining; HTTP/2 may carry several on one connection.
        curl_multi_setopt(multi, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    }
    ~Impl() {
        if (multi != nullptr) curl_multi_cleanup(multi);
        if (share != nullptr) curl_share_cleanup(share);
    }

    std::unique_ptr<Transfer> Make(const HttpRequest& request, std::size_t index) {
        auto transfer = std::make_unique<Transfer>();
        transfer->index = index;
        CURL* easy = curl_easy_init();
        if (easy == nullptr) throw std::runtime_error("libcurl: no memory");
        transfer->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, access.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, access.stallTimeoutMs / 1000));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!access.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, access.caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "kelvo/" KELVO_VERSION);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        if (!access.user.empty()) {
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, digest ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
            transfer->usedDigest = digest;
            curl_easy_setopt(easy, CURLOPT_USERNAME, access.user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, access.password.c_str());
        }
        if (request.followRedirects) {
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
            // Never from https down to http; the password stays with the
            // first host (libcurl sends it to no other).
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                             request.url.rfind("https:", 0) == 0 ? "https" : "http,https");
            curl_easy_setopt(easy, CURLOPT_POSTREDIR, CURL_REDIR_POST_ALL);
        }
        if (request.method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
            if (!request.body.empty() || request.method == "PUT") {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(request.body.size()));
            }
        }
        for (const std::string& header : request.headers)
            transfer->headers = curl_slist_append(transfer->headers, header.c_str());
        // No "Expect: 100-continue": a card is small, and the wait costs a
        // round trip on servers that do not answer it.
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->response.body);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        return transfer;
    }

    static void Finish(Transfer& transfer, CURLcode result) {
        HttpResponse& response = transfer.response;
        if (result != CURLE_OK) {
            response.status = 0;
            response.failure =
                transfer.error[0] != '\0' ? transfer.error : curl_easy_strerror(result);
            response.certificateRefused =
                result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CACERT_BADFILE;
            return;
        }
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        char* effective = nullptr;
        if (response.location.empty() &&
            curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
            effective != nullptr)
            response.location = effective;
    }
};

HttpSession::HttpSession(ServerAccess access) : impl_(std::make_unique<Impl>(std::move(access))) {}
HttpSession::~HttpSession() = default;

HttpResponse HttpSession::Send(const HttpRequest& request) {
    HttpResponse result;
    SendAll(std::span(&request, 1), [&](std::size_t, HttpResponse&& response) {
        result = std::move(response);
        return true;
    });
    return result;
}

void HttpSession::SendAll(std::span<const HttpRequest> requests,
                          const std::function<bool(std::size_t, HttpResponse&&)>& done) {
    CURLM* multi = impl_->multi;
    const std::size_t inFlight = static_cast<std::size_t>(std::max(1, impl_->access.inFlight));
    std::deque<std::unique_ptr<Transfer>> running;
    // Every handle leaves the multi handle before its transfer goes, also
    // when `done` throws.
    const auto detach = [&] {
        for (auto& transfer : running) curl_multi_remove_handle(multi, transfer->easy);
        running.clear();
    };
    std::size_t next = 0;
    bool stopped = false;
    auto start = [&] {
        while (!stopped && next < requests.size() && running.size() < inFlight) {
            running.push_back(impl_->Make(requests[next], next));
            curl_multi_add_handle(multi, running.back()->easy);
            ++next;
        }
    };
    try {
        start();
        while (!running.empty()) {
            int active = 0;
            const CURLMcode performed = curl_multi_perform(multi, &active);
            if (performed != CURLM_OK) {
                // The transfers cannot go on: each is answered with why.
                std::deque<std::unique_ptr<Transfer>> failed;
                failed.swap(running);
                for (auto& transfer : failed) {
                    curl_multi_remove_handle(multi, transfer->easy);
                    transfer->response.failure = curl_multi_strerror(performed);
                    done(transfer->index, std::move(transfer->response));
                }
                return;
            }
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                CURL* easy = message->easy_handle;
                const CURLcode result = message->data.result;
                curl_multi_remove_handle(multi, easy);
                const auto found = std::find_if(running.begin(), running.end(),
                                                [&](const auto& t) { return t->easy == easy; });
                if (found == running.end()) continue;
                std::unique_ptr<Transfer> transfer = std::move(*found);
                running.erase(found);
                Impl::Finish(*transfer, result);
                if (transfer->response.status == 401 && transfer->digestOffered &&
                    !transfer->basicOffered && !transfer->usedDigest &&
                    !impl_->access.user.empty()) {
                    impl_->digest = true;
                    running.push_back(impl_->Make(requests[transfer->index], transfer->index));
                    curl_multi_add_handle(multi, running.back()->easy);
                    continue;
                }
                // Answers of requests already sent are handed on even after a
                // stop: they happened.
                if (!done(transfer->index, std::move(transfer->response))) stopped = true;
            }
            start();
            if (running.empty()) break;
            curl_multi_poll(multi, nullptr, 0, 200, nullptr);
        }
    } catch (...) {
        detach();
        throw;
    }
    detach();
}

}  // namespace kelvo::carddav
