#include <kelvo/resources/Texts.h>

#include <QFileInfo>
#include <QStringList>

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

QLocale TextLocale() {
    const CLanguageModule* module = CurrentLanguageModule();
    if (module == nullptr) return QLocale(QLocale::English, QLocale::UnitedStates);
    const QStringList parts = QFileInfo(module->Path()).fileName().split(u'.');
    bool read = false;
    const uint id = parts.size() >= 3 ? parts.at(parts.size() - 2).toUInt(&read, 16) : 0;
    switch (read ? id : 0) {
        case 0x0804:
            return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
        case 0x0404:
            return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
        case 0x0406:
            return QLocale(QLocale::Danish, QLocale::Denmark);
        case 0x0407:
            return QLocale(QLocale::German, QLocale::Germany);
        case 0x0c0a:
            return QLocale(QLocale::Spanish, QLocale::Spain);
        case 0x040c:
            return QLocale(QLocale::French, QLocale::France);
        case 0x0410:
            return QLocale(QLocale::Italian, QLocale::Italy);
        case 0x0413:
            return QLocale(QLocale::Dutch, QLocale::Netherlands);
        case 0x0816:
            return QLocale(QLocale::Portuguese, QLocale::Portugal);
        case 0x041d:
            return QLocale(QLocale::Swedish, QLocale::Sweden);
        default:
            return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

}  // namespace kelvo::resources
