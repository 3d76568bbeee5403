#include "win32/Win32MessageLoop.h"

#include <algorithm>
#include <utility>

namespace overta::win32 {

namespace {

constexpr wchar_t kPumpClass[] = L"overta.MessageLoopPump";
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr UINT_PTR kPumpTimer = 1;
constexpr int kMaxPaintsPerCall = 64;

void RegisterPumpClass(WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kPumpClass;
    // A second loop in the program finds the class registered already.
    ::RegisterClassExW(&windowClass);
}

}  // namespace

Win32MessageLoop::Win32MessageLoop() {
    RegisterPumpClass(&PumpProcedure);
    pump_ = ::CreateWindowExW(0, kPumpClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr),
                              nullptr);
    if (pump_ != nullptr) ::SetWindowLongPtrW(pump_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Queue().SetWakeUp([this] { Wake(); });
}

Win32MessageLoop::~Win32MessageLoop() {
    if (pump_ != nullptr) {
        ::SetWindowLongPtrW(pump_, GWLP_USERDATA, 0);
        ::DestroyWindow(pump_);
    }
}

std::uint64_t Win32MessageLoop::NowMs() const { return platform::MonotonicMs(); }

void Win32MessageLoop::Wake() {
    // One wake message at a time: a download posts for every record.
    if (pump_ != nullptr && !wakePosted_.exchange(true)) {
        if (!::PostMessageW(pump_, kWakeMessage, 0, 0)) wakePosted_ = false;
    }
}

void Win32MessageLoop::SetTimer(platform::Window& window, platform::TimerId timer, std::uint32_t periodMs) {
    QueuedMessageLoop::SetTimer(window, timer, periodMs);
    if (InSystemModal()) ArmPumpTimer();
}

bool Win32MessageLoop::InSystemModal() const {
    return std::find(dispatchers_.begin(), dispatchers_.end(), Dispatcher::System) != dispatchers_.end();
}

void Win32MessageLoop::ArmPumpTimer() {
    if (pump_ == nullptr) return;
    const auto due = Queue().NextTimerDue();
    if (!due || !InSystemModal()) {
        ::KillTimer(pump_, kPumpTimer);
        return;
    }
    const std::uint64_t now = NowMs();
    const std::uint64_t wait = *due > now ? *due - now : 0;
    ::SetTimer(pump_, kPumpTimer, static_cast<UINT>(std::clamp<std::uint64_t>(wait, USER_TIMER_MINIMUM, 0x7FFFFFFF)),
               nullptr);
}

LRESULT CALLBACK Win32MessageLoop::PumpProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* loop = reinterpret_cast<Win32MessageLoop*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (loop != nullptr && (message == kWakeMessage || (message == WM_TIMER && wParam == kPumpTimer))) {
        if (message == kWakeMessage) loop->wakePosted_ = false;
        loop->OnPump();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void Win32MessageLoop::OnPump() {
    if (dispatchers_.empty()) return;  // a loop of nobody's: the next Run looks at the queue anyway
    if (dispatchers_.back() == Dispatcher::Loop) {
        woken_ = true;
        return;
    }
    // A system modal loop dispatched it: deliver what is due, as the
    // desktop's own modal loops do.
    RunFor(0);
    if (QuitPending() && !quitPosted_) {
        quitPosted_ = true;
        ::PostQuitMessage(0);
    }
    ArmPumpTimer();
}

int Win32MessageLoop::AddMessageFilter(MessageFilter filter) {
    filters_.emplace_back(++nextFilterKey_, std::move(filter));
    return nextFilterKey_;
}

void Win32MessageLoop::RemoveMessageFilter(int key) {
    std::erase_if(filters_, [key](const auto& entry) { return entry.first == key; });
}

bool Win32MessageLoop::Filtered(MSG& message) {
    for (auto& [key, filter] : filters_) {
        if (filter(message)) return true;
    }
    return false;
}

bool Win32MessageLoop::RunSystemModal(const std::function<void()>& modal) {
    if (QuitPending()) return true;
    dispatchers_.push_back(Dispatcher::System);
    ArmPumpTimer();
    modal();
    dispatchers_.pop_back();
    const bool quit = QuitPending();
    if (!InSystemModal()) {
        // The quit message has ended every system loop; it is not the
        // program's to act on (the quit request is). The loop's own waits
        // keep its time again.
        MSG message;
        while (::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        quitPosted_ = false;
        ArmPumpTimer();
    }
    return quit;
}

void Win32MessageLoop::Idle(std::optional<std::uint64_t> until) {
    dispatchers_.push_back(Dispatcher::Loop);
    woken_ = false;
    for (;;) {
        MSG message{};
        while (!woken_ && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A quit message left by a system modal loop is not ours to act
            // on: a quit request comes through Quit.
            if (message.message == WM_QUIT || Filtered(message)) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        if (woken_) break;
        DWORD timeout = INFINITE;
        if (until) {
            const std::uint64_t now = NowMs();
            if (*until <= now) break;
            timeout = static_cast<DWORD>(std::min<std::uint64_t>(*until - now, INFINITE - 1));
        }
        if (::MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT) break;
    }
    woken_ = false;
    dispatchers_.pop_back();
}

void Win32MessageLoop::ProcessPendingPaint() {
    QueuedMessageLoop::ProcessPendingPaint();
    const std::uint64_t now = NowMs();
    if (now - lastRepaintMs_ < kRepaintPeriodMs) return;
    lastRepaintMs_ = now;
    // Bounded: a window that never validates its area would come back
    // with every look.
    MSG message;
    for (int i = 0; i < kMaxPaintsPerCall && ::PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
        ::DispatchMessageW(&message);
}

void Win32MessageLoop::Sleep(std::uint32_t periodMs) { ::Sleep(periodMs); }

}  // namespace overta::win32
