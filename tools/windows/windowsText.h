// Text between ymtool, which holds every name in UTF-8, and Windows, whose calls take UTF-16;
// and the start of the process there: its arguments in UTF-8, binary standard streams.
#ifndef YM_TOOLS_WINDOWS_TEXT_H
#define YM_TOOLS_WINDOWS_TEXT_H

#include <string>

// False when the text is not valid in its encoding.
bool utf8ToWide(const std::string& text, std::wstring& wide);
bool wideToUtf8(const std::wstring& wide, std::string& text);

// Replaces argc and argv by the wide command line converted to UTF-8 (the runtime's own argv is
// in the code page, which cannot hold every name); makes files, standard input and output
// binary (a sound written to standard output is its bytes, text ends its lines with "\n" as on
// every system) and the console's output UTF-8.
void startWindowsProcess(int& argc, char**& argv);

#endif
