#pragma once
// Where the program's profile lives: the settings of the current user under
// the company key and the profile name, shared by the desktop program and
// `kelvo`.

#include <QSettings>
#include <QString>

namespace kelvo::profile {

inline constexpr const char* kCompanyKey = "Brumfel";
inline constexpr const char* kProfileName = "KelvoAssistant";

inline QSettings OpenProfile() {
    return QSettings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kProfileName));
}

}  // namespace kelvo::profile
