// The program: the application object, the settings form (which owns the
// screen-saver host, the display controller and the output window, and sets
// up the run mode the command line asks for), and the message loop until the
// form closes or the program is asked to end (SIGTERM, SIGINT).
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/GLApp.h"
#include "app/GLScreenSaver.h"
#include "core/Error.h"
#include "platform/MessageBox.h"
#include "platform/Session.h"
#include "sound/SoundDevice.h"
#include "ui/FSettings.h"
#include "ui/RunOptions.h"

using namespace calidor;

namespace {

constexpr const char* kTitle = "Calidor";

int Run(int argc, char** argv) {
    std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
    // "--record-film <frames> <fps> <file>" is taken out; the rest is the
    // screen saver's command line.
    std::optional<TFilmRequest> film = TakeFilmRequest(params);
    // Settings for this run and XScreenSaver's options are taken out too.
    TRunOptions options = TakeRunOptions(params);
    if (options.Help) {
        std::cout << RunOptionsHelp();
        return 0;
    }
    platform::PlatformSession session;
    if (!platform::PlatformSession::HasDisplay())
        throw Error(std::string("Cannot open the display: ") + platform::PlatformSession::DisplayError());
    TApplication application;
    application.Title = kTitle;
    // The process's one sound device: its sounds stop and it goes after the
    // form and the scene, also when the run ends in an error.
    TSoundDeviceLifetime soundDevice;
    TFormSettings form(application, TSaverStart::FromProcess(argc > 0 ? argv[0] : "", params));
    form.GLScreenSaver().OptionOverrides = std::move(options.Overrides);
    if (film) form.GLScreenSaver().RecordFilmWhenReady(*film);
    application.Run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        platform::ShowMessageBox(kTitle, e.what(), platform::MessageBoxIcon::Error);
        return 1;
    }
}
