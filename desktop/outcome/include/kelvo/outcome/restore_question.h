// The question a restore asks once its safety copy is taken, for the window
// and `kelvo restore` alike: what the handheld holds, from the copy, and
// what the file puts in its place.
#pragma once

#include <QString>
#include <cstdint>

namespace kelvo::outcome {

struct ContactCounts {
    std::int64_t device = 0;  // the handheld's own contacts
    std::int64_t sim = 0;     // SIM entries
};

// "The handheld holds 312 contacts and 40 SIM entries. Replace them with
// the 298 contacts and 38 SIM entries of Mine?", `fileName` as the caller
// names the file; counts as the texts' language writes them.
QString RestoreQuestion(const ContactCounts& handheld, const ContactCounts& file,
                        const QString& fileName);

}  // namespace kelvo::outcome
