// Paths as Windows names them, and the process's arguments and standard streams.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/file_io.h"
#include "core/win32_handles.h"

namespace heightconv {

std::string Utf8Of(const wchar_t* text) {
    return PathText(std::filesystem::path(text));
}

std::string FinalPathOfHandle(HANDLE handle) {
    std::wstring final(MAX_PATH, L'\0');
    DWORD length =
        ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length + 1);
        length =
            ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    }
    if (length == 0 || length >= final.size())
        return "";
    final.resize(length);
    // Without the prefix that would turn off the system's reading of '/' as a separator.
    constexpr std::wstring_view kLongUnc = L"\\\\?\\UNC\\";
    constexpr std::wstring_view kLong = L"\\\\?\\";
    if (final.starts_with(kLongUnc))
        final.replace(0, kLongUnc.size(), L"\\\\");
    else if (final.starts_with(kLong))
        final.erase(0, kLong.size());
    return Utf8Of(final.c_str());
}

namespace {

std::string WithSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

bool StartsWithDrive(const std::string& path) {
    return path.size() >= 2 &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':';
}

// The root of a path that has one in itself: "C:/" or "//"; "" for any other.
std::string OwnRoot(const std::string& path) {
    if (path.starts_with("//"))
        return "//";
    if (StartsWithDrive(path) && path.size() >= 3 && path[2] == '/')
        return path.substr(0, 3);
    return "";
}

}  // namespace

RootedPath AbsolutePath(const std::string& path) {
    const std::string text = WithSlashes(path);
    if (const std::string root = OwnRoot(text); !root.empty())
        return {root, text.substr(root.size()), root == "//"};
    std::error_code unknown;
    const std::string current = WithSlashes(PathText(std::filesystem::current_path(unknown)));
    const std::string current_root = OwnRoot(current);
    if (unknown || current_root.empty())
        return {"", text};
    // A path from the root of the current drive, and one on a drive of its own without a root,
    // which this takes from that drive's root.
    const bool keeps_up = current_root == "//";
    if (text.starts_with("/"))
        return {current_root, text.substr(1), keeps_up};
    if (StartsWithDrive(text))
        return {text.substr(0, 2) + "/", text.substr(2), false};
    return {current_root, current.substr(current_root.size()) + "/" + text, keeps_up};
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return {argv + (argc > 0 ? 1 : 0), argv + argc};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8Of(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

void UseBinaryStandardStreams() {
    ::_setmode(_fileno(stdin), _O_BINARY);
    ::_setmode(_fileno(stdout), _O_BINARY);
    ::_setmode(_fileno(stderr), _O_BINARY);
}

bool SilenceStandardStreams() {
    // A program of the windows subsystem has no console; whatever it was given goes to NUL.
    return std::freopen("NUL", "w", stdout) != nullptr &&
           std::freopen("NUL", "w", stderr) != nullptr;
}

// Windows ends no process for writing to a pipe whose reader has gone: the write fails.
void FailWritesWhoseReaderHasGone() {}

}  // namespace heightconv
