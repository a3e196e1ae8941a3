// The fixture of the settings dialogs' tests: the settings form of a program
// started without parameters, run until its preview draws, and the file its
// settings are stored in.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "platform/Messages.h"
#include "platform/Session.h"
#include "ui/FSettings.h"

namespace calidor::test {

class FormTest : public AppTest {
protected:
    std::unique_ptr<TFormSettings> MakeForm(std::vector<std::string> params = {}) { return MakeForm(app, params); }
    std::unique_ptr<TFormSettings> MakeForm(TApplication& application, std::vector<std::string> params = {}) {
        return std::make_unique<TFormSettings>(application, TSaverStart{"/usr/bin/calidor", std::move(params), {}});
    }

    // Runs the message loop until the preview's OpenGL runs and `frames` frames were drawn.
    void RunUntilDrawn(TFormSettings& form, int frames = 3) { RunUntilDrawn(app, form, frames); }
    void RunUntilDrawn(TApplication& application, TFormSettings& form, int frames = 3) {
        int drawn = 0;
        auto previous = form.GLScreenSaver().OnRender;
        form.GLScreenSaver().OnRender = [&](float delta, bool select) {
            previous(delta, select);
            ++drawn;
        };
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (drawn < frames && !application.Terminated() && std::chrono::steady_clock::now() < end)
            application.HandleMessage();
        form.GLScreenSaver().OnRender = previous;
        ASSERT_GE(drawn, frames) << "the preview does not draw";
    }

    // Runs the message loop until `done` or 10 s have passed; the result of `done`.
    bool RunUntil(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && !app.Terminated() && std::chrono::steady_clock::now() < end) app.HandleMessage();
        return done();
    }

    std::string SettingsFile() const {
        return (sandbox.RegistryFolder() / "Software/Quenwick Software/Calidor 1.ini").string();
    }

    platform::PlatformSession session;
};

}  // namespace calidor::test
