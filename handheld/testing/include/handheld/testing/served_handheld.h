// A fresh handheld served in this process on a socket of its own
// ("handheld.sock" beside the handheld folder), for tests of the remote API
// from either end.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "handheld/remote/server.h"
#include "handheld/testing/temp_handheld.h"

namespace handheld::testing {

class ServedHandheld {
public:
    // Made, not served yet. Throws std::runtime_error when it cannot be made.
    explicit ServedHandheld(std::string_view tag = "kelvo-served");
    ~ServedHandheld();
    ServedHandheld(const ServedHandheld&) = delete;
    ServedHandheld& operator=(const ServedHandheld&) = delete;

    // (Re)starts the server; it answers only after `startupDelay`. False,
    // with the reason in `error`, when it cannot start.
    bool Serve(std::chrono::milliseconds startupDelay = {}, std::string* error = nullptr);
    // The server ends, as a pulled cable would end it.
    void Stop() { server_.reset(); }
    // Null while not served.
    remote::Server* server() { return server_.get(); }

    Handheld& device() { return handheld_.device(); }
    const std::filesystem::path& dir() const { return handheld_.dir(); }
    const kelvo::testing::TempFolder& base() const { return handheld_.base(); }
    const std::filesystem::path& socket() const { return socket_; }

private:
    TempHandheld handheld_;
    std::filesystem::path socket_;
    std::unique_ptr<remote::Server> server_;
};

}  // namespace handheld::testing
