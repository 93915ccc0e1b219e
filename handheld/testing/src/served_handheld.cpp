/*
 * Offers a temporary handheld through a server on a socket in the handheld's base folder.
 */
#include "handheld/testing/served_handheld.h"

#include <string>

namespace handheld::testing {

ServedHandheld::ServedHandheld(std::string_view tag)
    : handheld_(tag), socket_(handheld_.base() / "handheld.sock") {}

// The server stops before the handheld closes.
ServedHandheld::~ServedHandheld() { server_.reset(); }

bool ServedHandheld::Serve(std::chrono::milliseconds startupDelay, std::string* error) {
    // The earlier server goes before the new one starts on the same folder and socket, so Serve
    // can be called again.
    server_.reset();
    std::string reason;
    server_ = remote::Server::Start({dir(), socket_, startupDelay}, &reason);
    if (!server_ && error != nullptr) *error = reason;
    return server_ != nullptr;
}

}  // namespace handheld::testing
