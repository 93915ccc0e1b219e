#include "handheld/connmgr/apply.h"
#include "handheld/core/registry.h"
#include "handheld/core/win32.h"

namespace handheld::connmgr {

std::uint32_t ApplyRegistryWrites(Registry& registry, const std::vector<RegistryWrite>& writes,
                                  long long failAfter) {
    // One registry transaction: readers in other processes see the package
    // all or not at all, and a crash part-way leaves none of it.
    Registry::Transaction transaction(registry);
    if (!transaction.ok()) return ERROR_CANTWRITE;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const RegistryWrite& write = writes[i];
        // Returning before the commit rolls back every earlier write.
        if (failAfter >= 0 && i == static_cast<std::size_t>(failAfter)) return ERROR_CANTWRITE;
        RegKey key;
        std::uint32_t result = registry.CreateKey(write.hive, write.key, key);
        if (result == ERROR_SUCCESS && write.valueName)
            result = key.SetValue(*write.valueName, write.type, write.data);
        if (result != ERROR_SUCCESS) return result;
    }
    if (const auto result = transaction.Commit(); result != ERROR_SUCCESS) return result;
    registry.Flush();
    return ERROR_SUCCESS;
}

}  // namespace handheld::connmgr
