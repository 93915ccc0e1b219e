// A device process for the tests: copied into a handheld's fs/ and started
// there. Its command line says what to do:
//   "sleep"                  sleep until ended (at most a minute)
//   "exit N"                 end with exit code N
//   "report"                 write its handheld folder, command line and the
//                            handheld's program folder into HKLM\Test ("Dir",
//                            "CommandLine", "Programs"), then end
//   "mutex NAME"             create the named mutex, write "Existed" (0/1)
//                            into HKLM\Test, then sleep until ended
//   "regwrite N"             write N rounds of HKLM\Test "Pattern" (a block
//                            of one repeated byte) and "Round" (a DWORD)
//   "regdelete"              delete HKLM\Test with everything in it
//   "txhang NAME"            in one registry transaction: set HKLM\Probe
//                            "Step" to 2 and create HKLM\Probe\Inner; then,
//                            the transaction still open, create the named
//                            mutex and sleep until ended
//   "faultset NAME [VALUE]"  set a fault, then end
//   "faultclear NAME"        clear a fault, then end
//   "faultconsume NAME"      consume a fault once; exit code 0 when it was
//                            set, 1 when not
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "handheld/core/faults.h"
#include "handheld/core/handheld.h"
#include "handheld/core/program_folder.h"
#include "handheld/core/text.h"

namespace {

void SleepAMinute() { std::this_thread::sleep_for(std::chrono::seconds(60)); }

}  // namespace

int main(int argc, char** argv) {
    const std::string commandLine = handheld::ToUtf8(handheld::CommandLineFromArgs(argc, argv));
    const auto space = commandLine.find(' ');
    const std::string verb = commandLine.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : commandLine.substr(space + 1);

    if (verb == "sleep") {
        SleepAMinute();
        return 0;
    }
    if (verb == "exit") return std::stoi(rest);

    auto hh = handheld::Handheld::FromEnvironment();
    if (!hh) return 90;
    if (verb == "faultset") {
        const auto gap = rest.find(' ');
        const std::string name = rest.substr(0, gap);
        const std::string value = gap == std::string::npos ? "" : rest.substr(gap + 1);
        return hh->faults().Set(name, value) ? 0 : 98;
    }
    if (verb == "faultclear") return hh->faults().Clear(rest) ? 0 : 98;
    if (verb == "faultconsume") return hh->faults().Consume(rest) ? 0 : 1;
    if (verb == "txhang") {
        // Before any other write: HKLM\Test is not part of what the test checks.
        handheld::Registry::Transaction tx(hh->registry());
        if (!tx.ok()) return 95;
        handheld::RegKey probe, inner;
        if (hh->registry().CreateKey(handheld::HKEY_LOCAL_MACHINE, u"Probe", probe) !=
                handheld::ERROR_SUCCESS ||
            probe.SetDword(u"Step", 2) != handheld::ERROR_SUCCESS ||
            probe.CreateKey(u"Inner", inner) != handheld::ERROR_SUCCESS)
            return 96;
        auto mutex = hh->mutexes().Create(handheld::ToUtf16(rest));
        if (!mutex) return 92;
        SleepAMinute();
        return 0;
    }
    handheld::RegKey key;
    if (hh->registry().CreateKey(handheld::HKEY_LOCAL_MACHINE, u"Test", key) !=
        handheld::ERROR_SUCCESS)
        return 91;

    if (verb == "report") {
        key.SetString(u"Dir", handheld::ToUtf16(hh->root().string()));
        key.SetString(u"CommandLine", handheld::CommandLineFromArgs(argc, argv));
        key.SetString(u"Programs", handheld::ToUtf16(handheld::HandheldProgramFolder().string()));
        return 0;
    }
    if (verb == "mutex") {
        auto mutex = hh->mutexes().Create(handheld::ToUtf16(rest));
        if (!mutex) return 92;
        key.SetDword(u"Existed", mutex->AlreadyExisted() ? 1 : 0);
        SleepAMinute();
        return 0;
    }
    if (verb == "regdelete") {
        return hh->registry().DeleteKeyTree(handheld::HKEY_LOCAL_MACHINE, u"Test") ==
                       handheld::ERROR_SUCCESS
                   ? 0
                   : 97;
    }
    if (verb == "regwrite") {
        const int rounds = std::stoi(rest);
        std::vector<std::uint8_t> pattern(4096);
        for (int round = 1; round <= rounds; ++round) {
            pattern.assign(pattern.size(), static_cast<std::uint8_t>(round));
            if (key.SetBinary(u"Pattern", pattern) != handheld::ERROR_SUCCESS) return 93;
            if (key.SetDword(u"Round", static_cast<std::uint32_t>(round)) !=
                handheld::ERROR_SUCCESS)
                return 94;
        }
        return 0;
    }
    return 99;
}
