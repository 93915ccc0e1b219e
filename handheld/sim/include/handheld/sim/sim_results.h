// Result codes of the SIM Manager: 0 is success, negative values failures.
// The agent tests only for "negative" and, on a read, for 0.
#pragma once

#include <cstdint>

namespace handheld::sim {

using HRESULT = std::int32_t;

constexpr HRESULT MakeResult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = MakeResult(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057u);
inline constexpr HRESULT E_HANDLE = MakeResult(0x80070006u);  // the session was deinitialised

inline constexpr HRESULT SIM_E_SIMFAILURE = MakeResult(0x80040001u);
inline constexpr HRESULT SIM_E_NOTINSERTED = MakeResult(0x80040007u);  // no card in the phone
inline constexpr HRESULT SIM_E_PINREQUIRED = MakeResult(0x80040023u);  // the card is locked
inline constexpr HRESULT SIM_E_INVALIDPARAMETER = MakeResult(0x80040101u);
inline constexpr HRESULT SIM_E_TEXTTOOLONG = MakeResult(0x80040102u);
inline constexpr HRESULT SIM_E_ADDRESSTOOLONG = MakeResult(0x80040103u);
inline constexpr HRESULT SIM_E_MEMORYFULL = MakeResult(0x80040300u);  // no free place
inline constexpr HRESULT SIM_E_INVALIDINDEX = MakeResult(0x80040301u);
inline constexpr HRESULT SIM_E_NOTFOUND = MakeResult(0x80040302u);  // the place is empty

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

}  // namespace handheld::sim
