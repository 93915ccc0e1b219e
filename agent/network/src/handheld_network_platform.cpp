// The network-settings job on the emulated handheld: registry, phone book
// and shell of the handheld named by KELVO_HANDHELD_DIR.
#include <kelvo/agent/network/handheld_network_platform.h>
#include <kelvo/agent/network/network_platform.h>
#include <kelvo/agent/network/network_settings.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "handheld/connmgr/phone_book.h"
#include "handheld/connmgr/shell_open.h"
#include "handheld/core/handheld.h"

namespace kelvo::agent {
namespace {

// Carries the network job's platform calls over to one emulated handheld, keeping their status
// codes and caller-provided buffers. RegOpenKeyEx stores each opened key in a map under a new
// number, the other registry calls look that number up, and RegCloseKey drops it; a number not in
// the map answers ERROR_INVALID_HANDLE. Phone book and shell calls are passed straight on. The job
// functions without a platform argument find the handheld through the environment, build a
// platform for the length of one job and run the job over it.
class HandheldNetworkPlatform final : public NetworkPlatform {
public:
    explicit HandheldNetworkPlatform(handheld::Handheld& device)
        : device_(device), phoneBook_(device.registry()), shell_(device) {}

    std::uint32_t RasEnumEntries(handheld::connmgr::RASENTRYNAME* entries, std::uint32_t* bytes,
                                 std::uint32_t* count) override {
        return phoneBook_.EnumEntries(entries, bytes, count);
    }
    std::uint32_t RasDeleteEntry(std::u16string_view name) override {
        return phoneBook_.DeleteEntry(name);
    }

    std::uint32_t RegOpenKeyEx(std::uint32_t root, std::u16string_view subKey,
                               KeyHandle* key) override {
        handheld::RegKey opened;
        std::uint32_t result = handheld::ERROR_INVALID_HANDLE;
        // `root` may be a key opened earlier or one of two hives. Open keys are looked up first,
        // which works because their numbers start clear of the hives; any other number keeps the
        // invalid-handle answer.
        if (const auto parent = keys_.find(root); parent != keys_.end())
            result = parent->second.OpenKey(subKey, opened);
        else if (root == handheld::HKEY_LOCAL_MACHINE || root == handheld::HKEY_CURRENT_USER)
            result = device_.registry().OpenKey(root, subKey, opened);
        // On failure `*key` is left as it was and no number is used up.
        if (result != handheld::ERROR_SUCCESS) return result;
        // Numbers count up and are not handed out again after a close: the first key gets 0x1000,
        // the next 0x1001. A closed handle therefore does not come to mean a newer key.
        const KeyHandle handle = nextKey_++;
        keys_.emplace(handle, std::move(opened));
        *key = handle;
        return handheld::ERROR_SUCCESS;
    }

    std::uint32_t RegEnumKeyEx(KeyHandle key, std::uint32_t index, char16_t* name,
                               std::uint32_t* chars) override {
        const auto it = keys_.find(key);
        if (it == keys_.end()) return handheld::ERROR_INVALID_HANDLE;
        std::u16string found;
        const std::uint32_t result = it->second.EnumKey(index, found);
        if (result != handheld::ERROR_SUCCESS) return result;
        // The room has to hold the terminating zero too: a name of 4 units needs 5. When it does
        // not fit, neither the name nor `*chars` is changed.
        if (found.size() + 1 > *chars) return handheld::ERROR_MORE_DATA;
        std::memcpy(name, found.c_str(), (found.size() + 1) * sizeof(char16_t));
        *chars = static_cast<std::uint32_t>(found.size());
        return handheld::ERROR_SUCCESS;
    }

    std::uint32_t RegQueryValueEx(KeyHandle key, std::u16string_view name, std::uint32_t* type,
                                  std::uint8_t* data, std::uint32_t* bytes) override {
        const auto it = keys_.find(key);
        if (it == keys_.end()) return handheld::ERROR_INVALID_HANDLE;
        handheld::RegValue value;
        const std::uint32_t result = it->second.QueryValue(name, value);
        if (result != handheld::ERROR_SUCCESS) return result;
        *type = value.type;
        // Unlike the name call above, this one reports the size needed: a value of 10 bytes with
        // room for 8 answers ERROR_MORE_DATA and sets `*bytes` to 10. The type is filled in by
        // then, the data is not.
        if (value.data.size() > *bytes) {
            *bytes = static_cast<std::uint32_t>(value.data.size());
            return handheld::ERROR_MORE_DATA;
        }
        std::memcpy(data, value.data.data(), value.data.size());
        *bytes = static_cast<std::uint32_t>(value.data.size());
        return handheld::ERROR_SUCCESS;
    }

    std::uint32_t RegDeleteKey(KeyHandle key, std::u16string_view subKey) override {
        const auto it = keys_.find(key);
        if (it == keys_.end()) return handheld::ERROR_INVALID_HANDLE;
        // `key` is the parent; it stays open after the deletion and still has to be closed.
        return it->second.DeleteKeyTree(subKey);
    }

    std::uint32_t RegCloseKey(KeyHandle key) override {
        // Erasing destroys the stored RegKey. A second close of the same number finds nothing and
        // answers ERROR_INVALID_HANDLE.
        return keys_.erase(key) == 1 ? handheld::ERROR_SUCCESS : handheld::ERROR_INVALID_HANDLE;
    }

    bool ShellExecuteEx(handheld::connmgr::SHELLEXECUTEINFO* info) override {
        return shell_.ShellExecuteEx(info);
    }
    bool GetExitCodeProcess(ProcessHandle process, std::uint32_t* code) override {
        return shell_.GetExitCodeProcess(process, code);
    }
    bool CloseHandle(ProcessHandle handle) override { return shell_.CloseHandle(handle); }
    void Sleep(std::uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    bool PostMessageW(std::uint32_t window, std::uint32_t message, std::uint64_t wParam,
                      const char16_t* text) override {
        // A null text is posted as an empty one.
        return device_.broadcasts().Post(window, message, wParam, text ? text : u"");
    }

private:
    handheld::Handheld& device_;
    // Works on the same registry as the key calls, so both see one state.
    handheld::connmgr::RasPhoneBook phoneBook_;
    handheld::connmgr::Shell shell_;
    std::map<KeyHandle, handheld::RegKey> keys_;
    KeyHandle nextKey_ = 0x1000;  // clear of the hive numbers
};

// The handheld of this device process; the job does nothing without one.
template <typename Job>
auto OnThisHandheld(Job job, decltype(job(std::declval<NetworkPlatform&>())) without) {
    const auto device = handheld::Handheld::FromEnvironment();
    if (!device) return without;
    // Declared after `device`, so it is destroyed first and its reference stays valid to the end.
    HandheldNetworkPlatform platform(*device);
    return job(platform);
}

}  // namespace

std::unique_ptr<NetworkPlatform> MakeHandheldNetworkPlatform(handheld::Handheld& device) {
    return std::make_unique<HandheldNetworkPlatform>(device);
}

base::JobResult ApplyNetworkSettings() {
    // Without a handheld nothing is removed or broadcast, and the answer is the same as for a
    // package that could not be started.
    return OnThisHandheld([](NetworkPlatform& platform) { return ApplyNetworkSettings(platform); },
                          base::JobResult::PackageNotStarted);
}

void RemoveOperatorConnections() {
    // OnThisHandheld takes the fallback as a parameter of the job's return type, which cannot be
    // void. The lambda therefore returns a bool, and both values are ignored.
    OnThisHandheld(
        [](NetworkPlatform& platform) {
            RemoveOperatorConnections(platform);
            return true;
        },
        false);
}

}  // namespace kelvo::agent
