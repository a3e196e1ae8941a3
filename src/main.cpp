// The program: the application object with its host component and a plain
// window as main form, run by the message loop until the window is closed or
// the program is asked to end (SIGTERM, SIGINT).
#include <exception>

#include "app/Application.h"
#include "app/GraphicApp.h"
#include "platform/MessageBox.h"
#include "platform/Session.h"
#include "platform/Window.h"

using namespace calidor;

namespace {

constexpr const char* kTitle = "Calidor";
constexpr const char* kCompany = "Quenwick Software";
constexpr uint32_t kBackground = 0x000000;

// A window that stands in for the settings form: closing it ends the program.
class PlainForm : public IMainForm {
public:
    explicit PlainForm(TApplication& application) : FApplication(application) {
        platform::WindowOptions options;
        options.title = kTitle;
        options.bounds = {0, 0, 640, 480};
        FHandle = platform::CreateTopLevelWindow(options);
        platform::SetWindowProc(FHandle, [this](const platform::Message& msg) { return WindowProc(msg); });
    }
    ~PlainForm() override {
        if (FHandle != 0) platform::DestroyWindow(FHandle);
    }
    PlainForm(const PlainForm&) = delete;
    PlainForm& operator=(const PlainForm&) = delete;

    void Close() override {
        Hide();
        FApplication.Terminate();  // the main form closing ends the application
    }
    void Show() override {
        platform::ShowWindow(FHandle, true);
        Paint();
    }
    void Hide() override { platform::ShowWindow(FHandle, false); }
    platform::WindowHandle Handle() const override { return FHandle; }
    bool Enabled() const override { return platform::IsWindowEnabled(FHandle); }
    void SetEnabled(bool enabled) override { platform::EnableWindow(FHandle, enabled); }
    TRect Bounds() const override {
        platform::WindowBounds b = platform::GetWindowBounds(FHandle);
        return {b.left, b.top, b.width, b.height};
    }
    void SetBounds(const TRect& r) override { platform::SetWindowBounds(FHandle, {r.Left, r.Top, r.Width, r.Height}); }
    bool HasParent() const override { return false; }
    void ClearEvents() override {}  // a plain window has no events of its own

private:
    intptr_t WindowProc(const platform::Message& msg) {
        switch (msg.message) {
        case platform::WM_CLOSE:
            Close();
            return 0;
        case platform::WM_PAINT:
        case platform::WM_SIZE:
            Paint();
            return 0;
        case platform::WM_DESTROY:
            FHandle = 0;
            return 0;
        default:
            return platform::DefWindowProc(msg);
        }
    }
    void Paint() { platform::FillWindow(FHandle, kBackground); }

    TApplication& FApplication;
    platform::WindowHandle FHandle = 0;
};

int Run() {
    platform::PlatformSession session;
    TApplication application;
    PlainForm form(application);
    application.MainForm = &form;
    TCustomGraphicApplicationPro host(application, &form);
    host.Title = kTitle;
    host.Company = kCompany;
    host.OnStart = [&host] {
        host.LoadOptions();
        // Nothing is drawn per frame yet: the limiter keeps the loop from
        // spinning a processor for a still picture.
        host.FixedFPS = true;
    };
    host.Setup();
    application.Run();
    host.Stop();
    application.MainForm = nullptr;
    return 0;
}

}  // namespace

int main() {
    try {
        return Run();
    } catch (const std::exception& e) {
        platform::ShowMessageBox(kTitle, e.what(), platform::MessageBoxIcon::Error);
        return 1;
    }
}
