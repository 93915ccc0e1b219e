// kelvo operators: the operator catalogue with the indexes that
// `kelvo network COUNTRY OPERATOR` takes, one operator a line.
#include <kelvo/resources/OperatorCatalogue.h>
#include <kelvo/resources/Texts.h>

#include <cstdio>

#include "console.h"
#include "exit_codes.h"
#include "session.h"

namespace kelvo::cli {
namespace {

int RunOperators(Session&) {
    for (int country = 0; country < resources::kMaxCountries; ++country) {
        // A country's list ends at its first operator without a name, as in the window.
        const QString countryName = resources::LoadText(resources::CountryTextId(country));
        for (int op = 0; op < resources::kMaxOperatorsPerCountry; ++op) {
            const QString name = resources::LoadText(resources::OperatorTextId(country, op));
            if (name.isEmpty()) break;
            const QString shown = countryName.isEmpty() ? name : countryName + " / " + name;
            std::printf("%d %d %s\n", country, op, shown.toUtf8().constData());
        }
    }
    return kExitSuccess;
}

const VerbRegistration kOperators{
    {{"operators", "", "list the operator catalogue with the indexes kelvo network takes"},
     [](verbs::VerbOptions&) { return RunOperators; }}};

}  // namespace
}  // namespace kelvo::cli
