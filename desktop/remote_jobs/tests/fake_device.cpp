#include "fake_device.h"

#include <algorithm>
#include <cstring>

namespace kelvo::jobs::testing {

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) out.push_back(static_cast<char>(unit));
    return out;
}

CeHandle FakeDevice::CreateFile(std::u16string_view path, std::uint32_t,
                                std::uint32_t disposition) {
    ++createFileCalls;
    if (connectionLost || createFailures > 0) {
        --createFailures;
        log.push_back("create-failed " + Narrow(path));
        return link::INVALID_HANDLE_VALUE;
    }
    const std::u16string name(path);
    if (disposition == link::OPEN_EXISTING && !files.contains(name))
        return link::INVALID_HANDLE_VALUE;
    if (disposition == link::CREATE_ALWAYS) files[name].clear();
    log.push_back("create " + Narrow(path));
    const CeHandle handle = nextHandle_++;
    handles_[handle] = OpenFile{name, 0};
    ++openHandles;
    return handle;
}

bool FakeDevice::ReadFile(CeHandle file, void* buffer, std::uint32_t toRead, std::uint32_t* read) {
    *read = 0;
    const int number = readCalls_++;
    if (onRead) onRead(number);
    if (number == readFailsAtCall || connectionLost) return false;
    OpenFile& open = handles_.at(file);
    const std::vector<std::uint8_t>& bytes = files[open.path];
    const std::size_t count = std::min<std::size_t>(toRead, bytes.size() - open.offset);
    std::memcpy(buffer, bytes.data() + open.offset, count);
    open.offset += count;
    *read = static_cast<std::uint32_t>(count);
    return true;
}

bool FakeDevice::WriteFile(CeHandle file, const void* buffer, std::uint32_t toWrite,
                           std::uint32_t* written) {
    *written = 0;
    const int number = writeCalls_++;
    if (number == writeFailsAtCall || connectionLost) return false;
    std::vector<std::uint8_t>& bytes = files[handles_.at(file).path];
    const auto* begin = static_cast<const std::uint8_t*>(buffer);
    bytes.insert(bytes.end(), begin, begin + toWrite);
    *written = toWrite;
    log.push_back("write " + std::to_string(toWrite));
    if (onWrite) onWrite(number);
    return true;
}

void FakeDevice::CloseHandle(CeHandle file) {
    if (handles_.erase(file) == 1) --openHandles;
}

bool FakeDevice::CreateProcess(std::u16string_view image, std::u16string_view commandLine,
                               std::uint32_t* processId) {
    log.push_back("start " + Narrow(image) + " " + Narrow(commandLine));
    if (!processStarts) return false;
    if (processStartFailures > 0) {
        --processStartFailures;
        return false;
    }
    commands.emplace_back(commandLine);
    const auto own = scriptFor.find(std::u16string(commandLine));
    script_ = own != scriptFor.end() ? &own->second : &agentScript;
    if (processId != nullptr) *processId = agentProcessId;
    status[std::u16string(agentAccepts ? base::kAgentProcess : base::kRefusedProcess)] =
        agentProcessId;
    // What the agent reports at its end; a script may say otherwise.
    if (agentAccepts) status[std::u16string(base::kJobResult)] = 0;
    agentRunning_ = agentAccepts;
    agentStep_ = 0;
    return true;
}

std::optional<std::vector<link::CeProcess>> FakeDevice::FindProcesses(
    std::u16string_view imageName) {
    log.push_back("processes " + Narrow(imageName));
    if (processListFails || connectionLost) return std::nullopt;
    return agents;
}

HKey FakeDevice::CreateKey(HKey, std::u16string_view subkey) {
    if (!keyCreates || subkey != base::kStatusKeyPath) return 0;
    statusKeyExists = true;
    ++openKeys;
    return 7;
}

HKey FakeDevice::OpenKey(HKey, std::u16string_view subkey) {
    if (!statusKeyExists || subkey != base::kStatusKeyPath) return 0;
    ++openKeys;
    return 7;
}

std::optional<std::uint32_t> FakeDevice::ReadDword(HKey, std::u16string_view name) {
    const std::u16string key(name);
    if (connectionLost || unreadable.contains(key) || !status.contains(key)) return std::nullopt;
    return status.at(key);
}

bool FakeDevice::WriteDword(HKey, std::u16string_view name, std::uint32_t value) {
    if (connectionLost) return false;
    log.push_back("set " + Narrow(name) + "=" + std::to_string(value));
    status[std::u16string(name)] = value;
    return true;
}

void FakeDevice::CloseKey(HKey) { --openKeys; }

void FakeDevice::Sleep(std::chrono::milliseconds duration) {
    const int number = sleeps++;
    pauses.push_back(duration);
    if (agentRunning_ && agentStep_ < script_->size()) {
        for (const auto& [name, value] : (*script_)[agentStep_]) status[name] = value;
        ++agentStep_;
    }
    if (onSleep) onSleep(number);
}

std::chrono::milliseconds FakeDevice::AwaitChange(HKey key, std::u16string_view name,
                                                  std::uint32_t seen,
                                                  std::chrono::milliseconds longest) {
    awaited.emplace_back(std::u16string(name), seen);
    return IDeviceLink::AwaitChange(key, name, seen, longest);
}

}  // namespace kelvo::jobs::testing
