// Starting a helper with CreateProcessW and waiting for its exit code.
#include "platform/ProcessRunner.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/WindowsCommandLine.h"
#include "platform/win32/WideText.h"

namespace overta::platform {

namespace {

// Inheritable copies of this process's standard handles, for the child to
// take as its own and nothing else of ours (the list goes to the child's
// start as its only inherited handles).
class InheritedStandardHandles {
public:
    // Each standard handle that exists is duplicated as inheritable; one that is absent, or whose
    // duplication fails, stays nullptr and is left out of the list.
    InheritedStandardHandles() {
        const HANDLE self = ::GetCurrentProcess();
        for (int i = 0; i < 3; ++i) {
            const HANDLE handle = ::GetStdHandle(kStandard[i]);
            if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
            HANDLE copy = nullptr;
            if (::DuplicateHandle(self, handle, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) handles_[i] = copy;
        }
        // The list gets each non-null copy once, in input, output, error order.
        for (const HANDLE h : handles_) {
            if (h != nullptr && std::find(list_.begin(), list_.end(), h) == list_.end()) list_.push_back(h);
        }
    }
    // RunAndWait keeps this object alive until CreateProcessW has returned, so the child already
    // holds its own inherited handles when these copies close.
    ~InheritedStandardHandles() {
        for (const HANDLE h : handles_) {
            if (h != nullptr) ::CloseHandle(h);
        }
    }
    // Not copyable: two objects would close the same handles twice.
    InheritedStandardHandles(const InheritedStandardHandles&) = delete;
    InheritedStandardHandles& operator=(const InheritedStandardHandles&) = delete;

    HANDLE Input() const { return handles_[0]; }
    HANDLE Output() const { return handles_[1]; }
    HANDLE Error() const { return handles_[2]; }
    // By reference, because UpdateProcThreadAttribute keeps a pointer into this vector's data,
    // which must stay in place while the attribute list is used.
    std::vector<HANDLE>& List() { return list_; }

private:
    static constexpr DWORD kStandard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE handles_[3] = {nullptr, nullptr, nullptr};
    std::vector<HANDLE> list_;
};

// The attribute list that limits inheritance to the standard handles.
class HandleListAttribute {
public:
    explicit HandleListAttribute(std::vector<HANDLE>& handles) {
        // With no handles there is no list: List() stays nullptr and the child is started
        // inheriting nothing.
        if (handles.empty()) return;
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        // The sizing call just above fails on purpose but sets size; a buffer of that many bytes
        // holds the list.
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        // On any failure list_ stays nullptr, so the destructor deletes only a list that was fully
        // set up.
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                         handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
            ::DeleteProcThreadAttributeList(list);
            return;
        }
        list_ = list;
    }
    ~HandleListAttribute() {
        if (list_ != nullptr) ::DeleteProcThreadAttributeList(list_);
    }
    HandleListAttribute(const HandleListAttribute&) = delete;
    HandleListAttribute& operator=(const HandleListAttribute&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    std::vector<unsigned char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

// Outcomes: StartFailed with ERROR_INVALID_PARAMETER when no command line can be built;
// FileNotFound or StartFailed with the system code when the start fails; StartFailed when the wait
// fails; otherwise Exited with the child's code.
ProcessResult SpawnProcessRunner::RunAndWait(const std::string& path, std::string_view parameters) {
    ProcessResult result;
    const std::optional<std::string> line = WindowsCommandLine(path, SplitParameters(parameters));
    if (!line) {
        result.outcome = ProcessResult::Outcome::StartFailed;
        result.error = ERROR_INVALID_PARAMETER;
        return result;
    }
    // CreateProcessW may write into the command line, so it is a copy.
    std::wstring commandLine = Widen(*line);

    // Declared before attribute, so the attribute list that points at this object's vector is
    // deleted first.
    InheritedStandardHandles standard;
    HandleListAttribute attribute(standard.List());
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    DWORD flags = 0;
    // Without a list the child gets no inherited handles and default standard handles; with one,
    // bInheritHandles is TRUE, but only the listed handles pass.
    const bool inherit = attribute.List() != nullptr;
    if (inherit) {
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = standard.Input();
        startup.StartupInfo.hStdOutput = standard.Output();
        startup.StartupInfo.hStdError = standard.Error();
        startup.lpAttributeList = attribute.List();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    // The path as given, never searched for: lpApplicationName names the
    // file itself.
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(Widen(path).c_str(), commandLine.data(), nullptr, nullptr, inherit ? TRUE : FALSE, flags,
                          nullptr, nullptr, &startup.StartupInfo, &process)) {
        const DWORD error = ::GetLastError();
        result.outcome = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                             ? ProcessResult::Outcome::FileNotFound
                             : ProcessResult::Outcome::StartFailed;
        result.error = static_cast<int>(error);
        return result;
    }
    ::CloseHandle(process.hThread);

    DWORD exitCode = 0;
    // The wait blocks until the child ends; its exit code is read only after WAIT_OBJECT_0.
    const bool waited = ::WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                        ::GetExitCodeProcess(process.hProcess, &exitCode);
    // Taken before CloseHandle, which could overwrite the last error.
    const DWORD error = waited ? ERROR_SUCCESS : ::GetLastError();
    ::CloseHandle(process.hProcess);
    if (!waited) {
        // Started, but its end cannot be read: unknown must not read as success.
        result.outcome = ProcessResult::Outcome::StartFailed;
        result.error = static_cast<int>(error);
        return result;
    }
    result.outcome = ProcessResult::Outcome::Exited;
    // A code above INT32_MAX, such as a crash status, turns into a negative value.
    result.exitCode = static_cast<std::int32_t>(exitCode);
    return result;
}

}  // namespace overta::platform
