/*
 * Converts strings between UTF-8 and UTF-16 and prepares a process's streams and arguments. Both
 * converters ask the system for the length, size the result and convert on a second call; invalid
 * text is refused rather than replaced. startWindowsProcess has to run before the arguments are
 * read or a stream is used.
 */
#include "windowsText.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <vector>

#include <windows.h>
#include <shellapi.h>

bool utf8ToWide(const std::string& text, std::wstring& wide)
{
    wide.clear();
    // The system call returns 0, its sign of failure, for a length of 0, so empty text is answered
    // here.
    if (text.empty())
        return true;
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0)
        return false;
    wide.resize(size_t(n));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), &wide[0], n) == n;
}

bool wideToUtf8(const std::wstring& wide, std::string& text)
{
    text.clear();
    if (wide.empty())
        return true;
    int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), int(wide.size()), nullptr, 0, nullptr,
                                nullptr);
    if (n <= 0)
        return false;
    text.resize(size_t(n));
    return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), int(wide.size()), &text[0], n, nullptr,
                               nullptr) == n;
}

void startWindowsProcess(int& argc, char**& argv)
{
    _fmode = _O_BINARY;
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return;
    // Kept for the life of the process, as the runtime's argv is.
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    texts.resize(size_t(count));
    // An argument that cannot be converted becomes empty, so the others keep their positions.
    for (int i = 0; i < count; ++i)
        if (!wideToUtf8(wide[i], texts[size_t(i)]))
            texts[size_t(i)].clear();
    LocalFree(wide);
    // The pointers reach into the strings, so texts must not change from here on.
    for (std::string& t : texts)
        pointers.push_back(&t[0]);
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
}
