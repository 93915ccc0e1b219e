// The words a push and a pull end with, for the window's report box and
// `kelvo` alike: counts in their places, reasons grouped, each card named.
#include <gtest/gtest.h>
#include <kelvo/outcome/dav_text.h>

namespace kelvo::outcome {
namespace {

using carddav::LeftAloneReason;
using carddav::PushSummary;

TEST(DavText, PushSummaryGroupsTheReasonsAndCountsEachPart) {
    PushSummary quiet;
    quiet.unchanged = 40;
    PushSummary one = quiet;
    one.added = 12;
    one.changed = 3;
    one.leftAlone = {{LeftAloneReason::ChangedOnServer, "/b/1.vcf", "Ada"}};
    PushSummary mixed = one;
    mixed.leftAlone.push_back({LeftAloneReason::ChangedOnServer, "/b/2.vcf", ""});
    mixed.leftAlone.push_back({LeftAloneReason::NotOurs, "/b/3.vcf", "Bo"});
    mixed.refused = {{"Cy", "/b/4.vcf", "415 Unsupported Media Type"}};
    mixed.removed = 1;
    mixed.kept = 2;
    const struct {
        const PushSummary& summary;
        const char* line;
    } cases[] = {
        {quiet, "0 added, 0 changed, 0 removed, 0 left alone; 40 already there"},
        {one,
         "12 added, 3 changed, 0 removed, 1 left alone: changed on the server since the last "
         "push; 40 already there"},
        {mixed,
         "12 added, 3 changed, 1 removed, 3 left alone: changed on the server since the last "
         "push (2), another card has its place on the server (1); 1 refused by the server; 40 "
         "already there, 2 not in the backup kept (--delete removes them)"},
    };
    for (const auto& row : cases) EXPECT_EQ(PushSummaryLine(row.summary), row.line);

    EXPECT_EQ(PushCardLines(quiet), QStringList());
    EXPECT_EQ(PushCardLines(mixed),
              QStringList({"left alone: Ada (/b/1.vcf): changed on the server since the last push",
                           "left alone: /b/2.vcf: changed on the server since the last push",
                           "left alone: Bo (/b/3.vcf): another card has its place on the server",
                           "refused: Cy (/b/4.vcf): 415 Unsupported Media Type"}));
}

TEST(DavText, AServersWordsWithPercentSignsStayAsTheyAre) {
    PushSummary summary;
    summary.refused = {{"100%2 sure", "/b/%1.vcf", "400 bad %1"}};
    EXPECT_EQ(PushCardLines(summary), QStringList({"refused: 100%2 sure (/b/%1.vcf): 400 bad %1"}));
    EXPECT_EQ(DavErrorLine({carddav::DavProblem::Unauthorized, "https://h/%1", "%2"}),
              "https://h/%1: the server refused the user name or password (%2)");
}

TEST(DavText, EveryProblemHasItsReasonAndTheDetailOnlyWhenThere) {
    using carddav::DavProblem;
    QStringList reasons;
    for (const DavProblem problem :
         {DavProblem::Unreachable, DavProblem::Certificate, DavProblem::Unauthorized,
          DavProblem::Forbidden, DavProblem::NotFound, DavProblem::SeveralBooks,
          DavProblem::PlainPassword, DavProblem::Refused, DavProblem::BadAnswer}) {
        const QString line = DavErrorLine({problem, "http://127.0.0.1:5232/", ""});
        ASSERT_TRUE(line.startsWith("http://127.0.0.1:5232/: ")) << line.toStdString();
        EXPECT_EQ(DavErrorLine({problem, "http://127.0.0.1:5232/", "why"}), line + " (why)");
        reasons << line;
    }
    reasons.removeDuplicates();
    EXPECT_EQ(reasons.size(), 9);
    EXPECT_EQ(DavErrorLine({DavProblem::Unreachable, "http://h/", "Connection refused"}),
              "http://h/: the server cannot be reached (Connection refused)");
}

// The window names its own field where the command line names its flag;
// every other reason reads the same for both.
TEST(DavText, TheWindowIsToldOfItsCertificateFileNotOfTheFlag) {
    using carddav::DavProblem;
    const carddav::DavError untrusted{DavProblem::Certificate, "https://h/", ""};
    EXPECT_TRUE(DavErrorLine(untrusted).contains("--ca"));
    EXPECT_EQ(DavErrorLine(untrusted, DavReader::Window),
              "https://h/: the server's certificate is not trusted (give the certificate that "
              "signs it as the certificate file)");
    const carddav::DavError refused{DavProblem::Unauthorized, "https://h/", "401"};
    EXPECT_EQ(DavErrorLine(refused, DavReader::Window), DavErrorLine(refused));
}

TEST(DavText, PullSummaryNamesTheCardsLeftOutOnlyWhenThereAreSome) {
    EXPECT_EQ(PullSummaryLine(10, 2, 12, 0), "10 contacts and 2 SIM entries from 12 cards");
    EXPECT_EQ(PullSummaryLine(10, 2, 13, 1),
              "10 contacts and 2 SIM entries from 13 cards; 1 cards left out");
}

}  // namespace
}  // namespace kelvo::outcome
