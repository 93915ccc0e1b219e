// What a push to or a pull from an address-book server says, in the user's
// language: the summary line, the cards it lists, why a server was not
// reached. The window's report box and `kelvo` print the same words.
#pragma once

#include <kelvo/carddav/address_book.h>
#include <kelvo/carddav/sync_plan.h>

#include <QString>
#include <QStringList>
#include <cstddef>

namespace kelvo::outcome {

// Who reads a line: the command line's words name its flags (--ca), the
// window's its fields (the certificate file).
enum class DavReader { CommandLine, Window };

// "URL: the server refused the user name or password (DETAIL)".
QString DavErrorLine(const carddav::DavError& error, DavReader reader = DavReader::CommandLine);

// "changed on the server since the last push", and so on.
QString LeftAloneText(carddav::LeftAloneReason reason);

// "12 added, 3 changed, 0 removed, 1 left alone: changed on the server
// since the last push; 40 already there"
QString PushSummaryLine(const carddav::PushSummary& summary);

// A line for each card left alone and each card refused, in that order:
// "left alone: Ada Lovelace (/book/x.vcf): changed on the server ...".
QStringList PushCardLines(const carddav::PushSummary& summary);

// "10 contacts and 2 SIM entries from 13 cards; 1 cards left out"
QString PullSummaryLine(std::size_t contacts, std::size_t simEntries, std::size_t cards,
                        std::size_t leftOut);

}  // namespace kelvo::outcome
