#pragma once
// The report box after a push or a pull: its three lines, in the words
// kelvo prints, and whether it is a warning. No widgets.

#include <kelvo/carddav/address_book.h>

#include <QString>
#include <array>

#include "AddressBookServer.h"

namespace kelvo::app {

struct ReportLines {
    std::array<QString, 3> lines;
    bool warning = false;
};

// The cards listed after the summary: this many, then "...".
inline constexpr int kReportedCards = 5;

// The summary; the cards left alone or refused; why the push broke off.
// A warning when a card was not taken or the push broke off.
ReportLines PushReport(const carddav::PushSummary& summary);

// What was read, or why nothing was written.
ReportLines PullReport(const PullResult& result);

}  // namespace kelvo::app
