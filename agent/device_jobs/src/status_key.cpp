#include "kelvo/agent/status_key.h"

#include "handheld/core/registry.h"
#include "kelvo/agent/paced_status_key.h"

namespace kelvo::agent {
namespace {

class RegistryStatusKey final : public StatusKey {
public:
    explicit RegistryStatusKey(handheld::RegKey key) : key_(std::move(key)) {}
    void Write(std::u16string_view name, std::uint32_t value) override {
        if (key_.IsOpen()) key_.SetDword(name, value);
    }
    void Flush() override {
        if (key_.IsOpen()) key_.Flush();
    }

private:
    handheld::RegKey key_;
};

}  // namespace

std::unique_ptr<StatusKey> OpenStatusKey(handheld::Registry& registry) {
    handheld::RegKey key;
    if (registry.CreateKey(handheld::HKEY_LOCAL_MACHINE, base::kStatusKeyPath, key) !=
        handheld::ERROR_SUCCESS)
        key = handheld::RegKey();
    return std::make_unique<PacedStatusKey>(std::make_unique<RegistryStatusKey>(std::move(key)));
}

void BeginProgress(StatusKey& key, std::u16string_view jobFlag, std::uint32_t total) {
    key.Write(base::kTotalItem, total);
    key.Write(base::kCurItem, 0);
    key.Write(jobFlag, base::kFlagRunning);
    key.Flush();
}

}  // namespace kelvo::agent
