// kelvo operators [--json]: the operator catalogue with the indexes that
// `kelvo network COUNTRY OPERATOR` takes, one operator a line.
#include <kelvo/resources/OperatorNumbering.h>
#include <kelvo/resources/Texts.h>

#include <memory>

#include "console.h"
#include "exit_codes.h"
#include "json_output.h"
#include "session.h"

namespace kelvo::cli {
namespace {

int RunOperators(bool json) {
    QJsonArray listed;
    for (int country = 0; country < resources::kMaxCountries; ++country) {
        // A country's list ends at its first operator without a name, as in the window.
        const QString countryName = resources::LoadText(resources::CountryTextId(country));
        for (int op = 0; op < resources::kMaxOperatorsPerCountry; ++op) {
            const QString name = resources::LoadText(resources::OperatorTextId(country, op));
            if (name.isEmpty()) break;
            if (json) {
                listed.append(QJsonObject{{"country", country},
                                          {"operator", op},
                                          {"countryName", countryName},
                                          {"name", name}});
                continue;
            }
            const QString shown = countryName.isEmpty() ? name : countryName + " / " + name;
            Say(QString("%1 %2 %3").arg(country).arg(op).arg(shown).toLocal8Bit().toStdString());
        }
    }
    if (json) SayJson(listed);
    return kExitSuccess;
}

const VerbRegistration kOperators{
    {{"operators", "[--json]", "list the operator catalogue with the indexes kelvo network takes",
      "--json prints an array of {\"country\": N, \"operator\": N, \"countryName\": TEXT, "
      "\"name\": TEXT}, in the order of the list; countryName is \"\" where the language "
      "names no country."},
     [](verbs::VerbOptions& declared) {
         auto json = std::make_shared<bool>(false);
         declared.Flag("--json", *json, "say it as JSON");
         return [json](Session&) { return RunOperators(*json); };
     }}};

}  // namespace
}  // namespace kelvo::cli
