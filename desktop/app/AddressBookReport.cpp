/*
 * Turns the outcome of a push or a pull into the three lines and the warning flag of a report box.
 * The wording comes from the outcome functions and the string table; what is decided here is which
 * line is filled and when it counts as a warning.
 */
#include "AddressBookReport.h"

#include <kelvo/outcome/dav_text.h>
#include <kelvo/resources/Texts.h>

#include <QStringList>

namespace kelvo::app {

ReportLines PushReport(const carddav::PushSummary& summary) {
    ReportLines report;
    report.lines[0] = outcome::PushSummaryLine(summary);
    QStringList cards = outcome::PushCardLines(summary);
    // Exactly five cards are listed as they are; seven give the first five and a sixth line "...".
    if (cards.size() > kReportedCards) {
        cards = cards.mid(0, kReportedCards);
        cards << QStringLiteral("...");
    }
    report.lines[1] = cards.join(QLatin1Char('\n'));
    if (summary.error)
        report.lines[2] =
            resources::LoadText(resources::kTextPushBrokenOff)
                .arg(outcome::DavErrorLine(*summary.error, outcome::DavReader::Window));
    report.warning = summary.error.has_value() || summary.notAllTaken();
    return report;
}

ReportLines PullReport(const PullResult& result) {
    ReportLines report;
    // A server error goes before a write failure, and the counts are shown only when there is
    // neither.
    if (result.error) {
        report.lines[0] = outcome::DavErrorLine(*result.error, outcome::DavReader::Window);
    } else if (!result.writeFailure.empty()) {
        report.lines[0] = QString::fromStdString(result.writeFailure);
    } else {
        report.lines[0] = outcome::PullSummaryLine(result.contacts, result.simEntries, result.cards,
                                                   result.leftOut);
    }
    // ok() is false for a stopped pull as well; a pull that worked still warns when cards were
    // left out.
    report.warning = !result.ok() || result.leftOut > 0;
    return report;
}

}  // namespace kelvo::app
