#include <kelvo/outcome/dav_text.h>
#include <kelvo/resources/Texts.h>

#include <map>

namespace kelvo::outcome {
namespace {

using resources::LoadText;

// Text `id` with `words` for %1, %2, ..., all at once so that a word with a
// % in it stays as it is.
template <typename... Words>
QString FillText(resources::TextId id, const Words&... words) {
    return LoadText(id).arg(words...);
}

QString Words(const std::string& text) { return QString::fromStdString(text); }

QString Count(std::size_t count) { return QString::number(count); }

// "Ada Lovelace (/book/x.vcf)", or the path alone.
QString CardName(const std::string& name, const std::string& href) {
    return name.empty() ? Words(href) : Words(name) + " (" + Words(href) + ")";
}

resources::TextId ReasonId(carddav::DavProblem problem) {
    using carddav::DavProblem;
    switch (problem) {
        case DavProblem::Unreachable:
            return resources::kTextDavUnreachable;
        case DavProblem::Certificate:
            return resources::kTextDavCertificate;
        case DavProblem::Unauthorized:
            return resources::kTextDavUnauthorized;
        case DavProblem::Forbidden:
            return resources::kTextDavForbidden;
        case DavProblem::NotFound:
            return resources::kTextDavNotFound;
        case DavProblem::SeveralBooks:
            return resources::kTextDavSeveralBooks;
        case DavProblem::PlainPassword:
            return resources::kTextDavPlainPassword;
        case DavProblem::Refused:
            return resources::kTextDavRefused;
        case DavProblem::BadAnswer:
            return resources::kTextDavBadAnswer;
    }
    return resources::kTextDavRefused;
}

}  // namespace

QString DavErrorLine(const carddav::DavError& error, DavReader reader) {
    const resources::TextId reason =
        reader == DavReader::Window && error.problem == carddav::DavProblem::Certificate
            ? resources::kTextDavCertificateWindow
            : ReasonId(error.problem);
    return Words(error.url) + ": " + LoadText(reason) +
           (error.detail.empty() ? QString() : " (" + Words(error.detail) + ")");
}

QString LeftAloneText(carddav::LeftAloneReason reason) {
    switch (reason) {
        case carddav::LeftAloneReason::ChangedOnServer:
            return LoadText(resources::kTextChangedOnServer);
        case carddav::LeftAloneReason::RemovedOnServer:
            return LoadText(resources::kTextRemovedOnServer);
        case carddav::LeftAloneReason::NotOurs:
            return LoadText(resources::kTextPlaceTaken);
    }
    return {};
}

QString PushSummaryLine(const carddav::PushSummary& summary) {
    QString line =
        FillText(resources::kTextPushSummary, Count(summary.added), Count(summary.changed),
                 Count(summary.removed), Count(summary.leftAlone.size()));
    std::map<carddav::LeftAloneReason, std::size_t> reasons;
    for (const auto& left : summary.leftAlone) ++reasons[left.reason];
    QString why;
    for (const auto& [reason, count] : reasons) {
        why += why.isEmpty() ? QStringLiteral(": ") : QStringLiteral(", ");
        why += LeftAloneText(reason);
        if (reasons.size() > 1) why += " (" + Count(count) + ")";
    }
    line += why;
    if (!summary.refused.empty())
        line += "; " + FillText(resources::kTextRefusedByServer, Count(summary.refused.size()));
    line += "; " + FillText(resources::kTextAlreadyThere, Count(summary.unchanged));
    if (summary.kept > 0)
        line += ", " + FillText(resources::kTextKeptNotInBackup, Count(summary.kept));
    return line;
}

QStringList PushCardLines(const carddav::PushSummary& summary) {
    QStringList lines;
    for (const auto& left : summary.leftAlone)
        lines << FillText(resources::kTextLeftAloneCard, CardName(left.name, left.href),
                          LeftAloneText(left.reason));
    for (const auto& refused : summary.refused)
        lines << FillText(resources::kTextRefusedCard, CardName(refused.name, refused.href),
                          Words(refused.reason));
    return lines;
}

QString PullSummaryLine(std::size_t contacts, std::size_t simEntries, std::size_t cards,
                        std::size_t leftOut) {
    QString line =
        FillText(resources::kTextPulledCards, Count(contacts), Count(simEntries), Count(cards));
    if (leftOut > 0) line += "; " + FillText(resources::kTextCardsLeftOut, Count(leftOut));
    return line;
}

}  // namespace kelvo::outcome
