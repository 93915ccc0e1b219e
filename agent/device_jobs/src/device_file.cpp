#include "kelvo/agent/device_file.h"

#include <chrono>
#include <thread>

namespace kelvo::agent {

void SleepFor(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

std::optional<handheld::File> OpenOnce(handheld::FileSystem& files, std::u16string_view path,
                                       OpenMode mode) {
    return mode == OpenMode::ReadExisting ? files.OpenRead(path) : files.CreateAlways(path);
}

}  // namespace

std::optional<handheld::File> OpenWithRetry(Device& device, std::u16string_view path,
                                            OpenMode mode) {
    if (auto file = OpenOnce(device.files, path, mode)) return file;
    for (int retry = 1; retry <= kOpenRetries; ++retry) {
        if (auto file = OpenOnce(device.files, path, mode)) return file;
        if (device.pause) device.pause(kOpenRetryPauseMs);
    }
    return std::nullopt;
}

std::size_t DeviceFileSource::Read(std::span<std::uint8_t> into) {
    std::size_t done = 0;
    while (done < into.size()) {
        std::size_t count = 0;
        if (!file_.Read(into.subspan(done), count)) {
            failed_ = true;
            break;
        }
        if (count == 0) break;
        done += count;
    }
    return done;
}

bool DeviceFileSink::Write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        std::size_t count = 0;
        if (!file_.Write(bytes, count) || count == 0) return false;
        bytes = bytes.subspan(count);
    }
    return true;
}

bool DeviceFileSink::Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    const std::optional<std::uint64_t> end = file_.Size();
    if (!end || offset + bytes.size() > *end) return false;
    const bool written = file_.Seek(offset) && Write(bytes);
    return file_.Seek(*end) && written;
}

}  // namespace kelvo::agent
