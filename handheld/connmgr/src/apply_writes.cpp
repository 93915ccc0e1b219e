#include <optional>
#include <string>

#include "handheld/connmgr/apply.h"
#include "handheld/core/registry.h"
#include "handheld/core/win32.h"

namespace handheld::connmgr {
namespace {

// What one step changed, so it can be put back.
struct UndoStep {
  std::uint32_t hive = 0;
  std::u16string key;
  std::optional<std::u16string> valueName;  // none: the key was new, delete it
  std::optional<RegValue> previous;         // none: the value was new
};

// The first part of `key` that does not exist yet, or none.
std::optional<std::u16string> FirstMissingKey(Registry& registry, std::uint32_t hive,
                                              const std::u16string& key) {
  std::size_t end = 0;
  for (;;) {
    end = key.find(u'\\', end);
    const std::u16string prefix = key.substr(0, end);
    RegKey probe;
    if (registry.OpenKey(hive, prefix, probe) != ERROR_SUCCESS) return prefix;
    if (end == std::u16string::npos) return std::nullopt;
    ++end;
  }
}

void Undo(Registry& registry, const std::vector<UndoStep>& steps) {
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    if (!it->valueName) {
      registry.DeleteKeyTree(it->hive, it->key);
      continue;
    }
    RegKey key;
    if (registry.OpenKey(it->hive, it->key, key) != ERROR_SUCCESS) continue;
    if (it->previous)
      key.SetValue(*it->valueName, it->previous->type, it->previous->data);
    else
      key.DeleteValue(*it->valueName);
  }
}

}  // namespace

std::uint32_t ApplyRegistryWrites(Registry& registry, const std::vector<RegistryWrite>& writes,
                                  long long failAfter) {
  std::vector<UndoStep> undo;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const RegistryWrite& write = writes[i];
    if (failAfter >= 0 && i == static_cast<std::size_t>(failAfter)) {
      Undo(registry, undo);
      return ERROR_CANTWRITE;
    }
    if (auto missing = FirstMissingKey(registry, write.hive, write.key))
      undo.push_back({write.hive, std::move(*missing), std::nullopt, std::nullopt});
    RegKey key;
    std::uint32_t result = registry.CreateKey(write.hive, write.key, key);
    if (result == ERROR_SUCCESS && write.valueName) {
      UndoStep step{write.hive, write.key, write.valueName, std::nullopt};
      RegValue previous;
      if (key.QueryValue(*write.valueName, previous) == ERROR_SUCCESS) step.previous = previous;
      result = key.SetValue(*write.valueName, write.type, write.data);
      if (result == ERROR_SUCCESS) undo.push_back(std::move(step));
    }
    if (result != ERROR_SUCCESS) {
      Undo(registry, undo);
      return result;
    }
  }
  registry.Flush();
  return ERROR_SUCCESS;
}

}  // namespace handheld::connmgr
