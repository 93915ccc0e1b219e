#include <kelvo/resources/Texts.h>

#include "ProgramResources.h"

namespace kelvo::resources {

namespace {

std::unique_ptr<CLanguageModule>& LanguageModuleSlot() {
    static std::unique_ptr<CLanguageModule> module;
    return module;
}

}  // namespace

const CStringTable& ProgramStrings() {
    static const CStringTable table = [] {
        std::optional<CStringTable> parsed =
            CStringTable::Parse(ReadProgramResource(QStringLiteral("STRINGS/program")));
        // The program's table is built in and checked by the tests; an
        // unreadable one leaves every text empty rather than ending the program.
        return parsed ? std::move(*parsed) : CStringTable();
    }();
    return table;
}

QString ResolveText(const CStringTable* module, const CStringTable& program, int id) {
    if (module) {
        QString text = module->Text(id);
        if (!text.isEmpty()) return text;
    }
    return program.Text(id);
}

QString LoadText(TextId id) {
    const CLanguageModule* module = CurrentLanguageModule();
    return ResolveText(module ? &module->Strings() : nullptr, ProgramStrings(), id);
}

std::unique_ptr<CLanguageModule> SetLanguageModule(std::unique_ptr<CLanguageModule> module) {
    std::swap(LanguageModuleSlot(), module);
    return module;
}

const CLanguageModule* CurrentLanguageModule() { return LanguageModuleSlot().get(); }

}  // namespace kelvo::resources
