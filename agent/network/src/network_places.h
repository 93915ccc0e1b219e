// Registry places of the connection settings the job removes (under the
// hives named beside each), and the destinations the platform itself owns.
#pragma once

namespace kelvo::agent::places {

inline constexpr char16_t kRasBook[] = u"Comm\\RasBook";  // HKCU
inline constexpr char16_t kGprsConnections[] =            // HKLM
    u"Comm\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections";
inline constexpr char16_t kDestinations[] = u"Comm\\ConnMgr\\Destinations";  // HKLM
inline constexpr char16_t kProxyProvider[] =                                 // HKLM
    u"Comm\\ConnMgr\\Providers\\{EF097F4C-DC4B-4c98-8FF6-AEF805DC0E8E}";

inline constexpr const char16_t* kKeptDestinations[] = {
    u"{F28D1F74-72BE-4394-A4A7-4E296219390C}", u"{7022E968-5A97-4051-BC1C-C578E2FBA5D9}",
    u"{18AD9FBD-F716-ACB6-FD8A-1965DB95B814}", u"{ADB0B001-10B5-3F39-27C6-9742E785FCD4}",
    u"{A1182988-0D73-439E-87AD-2A5B369F808B}", u"{436EF144-B4FB-4863-A041-8F905A62C572}",
};

inline constexpr char16_t kSettingChangeText[] = u"HKLM\\Comm\\ConnMgr";

}  // namespace kelvo::agent::places
