#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The file classes keep a descriptor as an int; on Windows it holds the file's handle, whose
// value has 32 significant bits (as Windows keeps it for 32-bit programs) and is sign-extended
// back. Only the Win32 implementations include this.
namespace heightconv {

inline int FromHandle(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE || handle == nullptr
               ? -1
               : static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

inline HANDLE ToHandle(int descriptor) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor));
}

// A wide text of the system's, such as a path, in UTF-8.
std::string Utf8Of(const wchar_t* text);

// The path of an open file or folder as the system names it, in UTF-8 (links resolved, in the
// ordinary form "C:\..." or "\\server\..."); "" when the system cannot say.
std::string FinalPathOfHandle(HANDLE handle);

}  // namespace heightconv
