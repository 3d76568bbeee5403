#include "platform/win32/SystemError.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace overta::platform {

std::string SystemErrorText(unsigned long code, const std::string& subject) {
    // The system's texts have at most a few inserts; each one names the
    // subject.
    const std::wstring wideSubject = Widen(subject);
    DWORD_PTR inserts[9];
    for (DWORD_PTR& insert : inserts) insert = reinterpret_cast<DWORD_PTR>(wideSubject.c_str());
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM;
    flags |= subject.empty() ? FORMAT_MESSAGE_IGNORE_INSERTS : FORMAT_MESSAGE_ARGUMENT_ARRAY;
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0,
                                          reinterpret_cast<va_list*>(inserts));
    if (length == 0 || buffer == nullptr) return "error " + std::to_string(code);
    std::string text = Narrow(std::wstring_view(buffer, length));
    ::LocalFree(buffer);
    // The system's texts end in a line break (some in two).
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace overta::platform
