// What the application tests share: a main form that records what is done to
// it, and a fixture with a private user folder, no system bus, captured
// message boxes and an application object.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Application.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "support/Sandbox.h"

namespace calidor::test {

class FakeForm : public IMainForm {
public:
    void Close() override { calls.push_back("Close"); }
    void Show() override {
        calls.push_back("Show");
        visible = true;
    }
    void Hide() override {
        calls.push_back("Hide");
        visible = false;
    }
    platform::WindowHandle Handle() const override { return handle; }
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool value) override { enabled = value; }
    TRect Bounds() const override { return bounds; }
    void SetBounds(const TRect& value) override { bounds = value; }
    bool HasParent() const override { return parent; }
    void ClearEvents() override { calls.push_back("ClearEvents"); }

    std::vector<std::string> calls;
    platform::WindowHandle handle = 0;
    bool visible = false, enabled = true, parent = false;
    TRect bounds{0, 0, 950, 504};
};

struct Box {
    std::string caption, text;
    bool operator==(const Box&) const = default;
};

class AppTest : public ::testing::Test {
protected:
    AppTest() {
        // A quit message that an earlier test posted must not end this one's loop.
        platform::Message stale;
        while (platform::PeekMessage(stale)) {
        }
        platform::SetMessageBoxHook([this](std::string_view caption, std::string_view text, platform::MessageBoxIcon) {
            boxes.push_back({std::string(caption), std::string(text)});
        });
    }
    ~AppTest() override { platform::SetMessageBoxHook(nullptr); }

    UserSandbox sandbox;
    // Tests never talk to the machine's real power services.
    ScopedEnv noSystemBus{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (sandbox.Dir() / "no-bus")};
    std::vector<Box> boxes;
    TApplication app;
    FakeForm form;
};

}  // namespace calidor::test
