#include "language_module.h"

#include <kelvo/resources/CLanguageModule.h>
#include <kelvo/resources/LanguageIds.h>
#include <kelvo/resources/Texts.h>

#include <QString>
#include <memory>
#include <utility>

namespace kelvo::cli {

ScopedLanguageModule::ScopedLanguageModule(const QString& programFolder) {
    // The modules carry the desktop program's name, not ours: the same
    // module serves the windows and the command line.
    std::unique_ptr<resources::CLanguageModule> module = resources::CLanguageModule::LoadForUser(
        programFolder, QString::fromUtf16(resources::kDesktopProgramFileName));
    if (!module) return;
    resources::SetLanguageModule(std::move(module));
    loaded_ = true;
}

ScopedLanguageModule::~ScopedLanguageModule() {
    if (loaded_) resources::SetLanguageModule(nullptr);
}

}  // namespace kelvo::cli
