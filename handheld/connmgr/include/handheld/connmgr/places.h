// Registry places of the connection manager on the emulated handheld.
#pragma once

namespace handheld::connmgr {

// HKEY_LOCAL_MACHINE
inline constexpr char16_t kConnMgrKey[] = u"Comm\\ConnMgr";
// This path and the three below repeat kConnMgrKey in full, so a change to that key has to be made
// in each of them.
inline constexpr char16_t kDestinationsKey[] = u"Comm\\ConnMgr\\Destinations";
inline constexpr char16_t kPlannerKey[] = u"Comm\\ConnMgr\\Planner";
inline constexpr char16_t kGprsConnectionsKey[] =
    u"Comm\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections";
inline constexpr char16_t kProxyProviderKey[] =
    u"Comm\\ConnMgr\\Providers\\{EF097F4C-DC4B-4c98-8FF6-AEF805DC0E8E}";

// The platform's own destinations, present on every new handheld.
struct StandardDestination {
    // Both members point at string literals, which last as long as the program, so nothing owns or
    // frees them.
    const char16_t* name;
    const char16_t* destId;
};
// The array's size follows from its rows, so a new destination needs only a new row, with its
// identifier in the same braced form.
inline constexpr StandardDestination kStandardDestinations[] = {
    {u"The Internet", u"{436EF144-B4FB-4863-A041-8F905A62C572}"},
    {u"Work", u"{A1182988-0D73-439E-87AD-2A5B369F808B}"},
    {u"WAP Network", u"{7022E968-5A97-4051-BC1C-C578E2FBA5D9}"},
    {u"Secure WAP Network", u"{F28D1F74-72BE-4394-A4A7-4E296219390C}"},
    {u"Internet Explorer", u"{ADB0B001-10B5-3F39-27C6-9742E785FCD4}"},
    {u"Windows Live", u"{18AD9FBD-F716-ACB6-FD8A-1965DB95B814}"},
};

}  // namespace handheld::connmgr
