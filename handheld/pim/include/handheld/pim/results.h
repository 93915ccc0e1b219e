// Result codes of the contact store's operations, COM style: 0 is success,
// negative values are failures. The agent tests only for 0, for "negative"
// and for the buffer-too-small answer of get-properties.
#pragma once

#include <cstdint>

namespace handheld::pim {

using HRESULT = std::int32_t;

constexpr HRESULT MakeResult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeResult(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeResult(0x80004003u);
inline constexpr HRESULT E_FAIL = MakeResult(0x80004005u);
inline constexpr HRESULT E_ACCESSDENIED = MakeResult(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057u);
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER): the first get-properties call.
inline constexpr HRESULT E_INSUFFICIENT_BUFFER = MakeResult(0x8007007Au);
inline constexpr HRESULT DISP_E_BADINDEX = MakeResult(0x8002000Bu);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeResult(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeResult(0x800401F3u);
inline constexpr HRESULT STG_E_FILENOTFOUND = MakeResult(0x80030002u);
inline constexpr HRESULT STG_E_ACCESSDENIED = MakeResult(0x80030005u);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = MakeResult(0x80030001u);
inline constexpr HRESULT STG_E_MEDIUMFULL = MakeResult(0x80030070u);
inline constexpr HRESULT STG_E_WRITEFAULT = MakeResult(0x8003001Du);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

}  // namespace handheld::pim
