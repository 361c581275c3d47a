#pragma once
// Whether this Windows build runs under Wine rather than on Windows itself (Wine's ntdll exports
// wine_get_version). Only for the few checks that measure Wine instead of the program.
#ifdef _WIN32
#include <windows.h>
#endif

namespace testsupport {

inline bool running_under_wine()
{
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

} // namespace testsupport
