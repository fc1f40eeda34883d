#include <windows.h>

#include <atomic>
#include <utility>

#include "vst3/Vst3UiWake.h"

namespace {
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"QuenMarzelControllerVst3UiWake";

LRESULT CALLBACK WakeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWakeMessage) {
    auto* deliver = reinterpret_cast<std::function<void()>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (deliver && *deliver) (*deliver)();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&WakeWindowProc), &module);
  return module;
}
}  // namespace

// The message-only window, made and destroyed on the UI thread; PostMessage reaches it from any.
struct Vst3UiWake::Platform {
  std::function<void()> deliver;
  std::atomic<HWND> window{nullptr};
};

Vst3UiWake::Vst3UiWake() : platform_(new Platform) {}
Vst3UiWake::~Vst3UiWake() { Stop(); }

void Vst3UiWake::Start(vst3::FUnknown*, std::function<void()> deliver) {
  if (platform_->window) return;
  platform_->deliver = std::move(deliver);
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = WakeWindowProc;
  windowClass.hInstance = ThisModule();
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);  // fails harmlessly when another instance registered it
  HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
  if (!window) return;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&platform_->deliver));
  platform_->window.store(window);
}

void Vst3UiWake::AttachFrame(vst3::FUnknown*) {}
void Vst3UiWake::DetachFrame() {}

void Vst3UiWake::Wake() {
  if (HWND window = platform_->window.load()) PostMessageW(window, kWakeMessage, 0, 0);
}

void Vst3UiWake::Stop() {
  HWND window = platform_->window.exchange(nullptr);
  if (!window) return;
  DestroyWindow(window);
  // The class names this module's window procedure: it must not outlive the module. While
  // another instance's window is left this fails, and that instance's Stop unregisters it.
  UnregisterClassW(kWindowClass, ThisModule());
  platform_->deliver = nullptr;
}
