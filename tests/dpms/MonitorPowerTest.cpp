// The monitors' power calls of the platform layer (DPMS on X11) against a
// stand-in for the X server's DPMS extension: no X server that Debian offers
// for tests (Xvfb, also with +extension DPMS, Xorg's dummy driver, Xvnc,
// Xephyr) has one. This program defines the DPMS client calls itself, so the
// platform's code calls them instead of libXext's; everything else goes to
// the real X server of the test run.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <string>
#include <vector>

#include "platform/ScreenSaver.h"

namespace {

// The extension's state as a server keeps it, and the requests it got.
struct FakeDpms {
    bool present = true;
    bool enabled = false;
    CARD16 level = DPMSModeOn;
    CARD16 standby = 600, suspend = 900, off = 1200;
    std::vector<std::string> requests;
    int errors = 0;
};
FakeDpms dpms;

}  // namespace

extern "C" {
Bool DPMSQueryExtension(Display*, int* eventBase, int* errorBase) {
    *eventBase = *errorBase = 0;
    return dpms.present ? True : False;
}
Status DPMSGetVersion(Display*, int* major, int* minor) {
    *major = 1;
    *minor = 1;
    return dpms.present;
}
Bool DPMSCapable(Display*) { return dpms.present ? True : False; }
Status DPMSSetTimeouts(Display*, CARD16 standby, CARD16 suspend, CARD16 off) {
    dpms.requests.push_back("timeouts " + std::to_string(standby) + " " + std::to_string(suspend) + " " +
                            std::to_string(off));
    dpms.standby = standby;
    dpms.suspend = suspend;
    dpms.off = off;
    return 1;
}
Bool DPMSGetTimeouts(Display*, CARD16* standby, CARD16* suspend, CARD16* off) {
    *standby = dpms.standby;
    *suspend = dpms.suspend;
    *off = dpms.off;
    return True;
}
Status DPMSEnable(Display*) {
    dpms.requests.push_back("enable");
    dpms.enabled = true;
    return 1;
}
Status DPMSDisable(Display*) {
    dpms.requests.push_back("disable");
    dpms.enabled = false;
    dpms.level = DPMSModeOn;  // a server wakes the monitors when DPMS goes off
    return 1;
}
Status DPMSForceLevel(Display*, CARD16 level) {
    dpms.requests.push_back("force " + std::to_string(level));
    if (!dpms.enabled) ++dpms.errors;  // a server answers BadMatch
    else dpms.level = level;
    return 1;
}
Status DPMSInfo(Display*, CARD16* level, BOOL* enabled) {
    *level = dpms.level;
    *enabled = dpms.enabled ? True : False;
    return 1;
}
}

namespace calidor::platform {
namespace {

TEST(MonitorPower, SwitchingOffTurnsPowerManagementOnAndTellsHowItWas) {
    dpms = FakeDpms{};
    std::optional<MonitorPowerSettings> before = SwitchMonitorsOff();
    ASSERT_TRUE(before);
    EXPECT_EQ(*before, (MonitorPowerSettings{false, 600, 900, 1200}));
    EXPECT_EQ(dpms.requests, (std::vector<std::string>{"enable", "force " + std::to_string(DPMSModeOff)}));
    EXPECT_EQ(dpms.level, DPMSModeOff);
    EXPECT_EQ(dpms.errors, 0);

    SetMonitorPower(*before);
    EXPECT_FALSE(dpms.enabled) << "the user's choice is back";
    EXPECT_EQ(dpms.level, DPMSModeOn);
    EXPECT_EQ((std::vector<CARD16>{dpms.standby, dpms.suspend, dpms.off}), (std::vector<CARD16>{600, 900, 1200}));
}

TEST(MonitorPower, PowerManagementThatWasOnStaysAsItWas) {
    dpms = FakeDpms{};
    dpms.enabled = true;
    dpms.standby = dpms.suspend = 0;
    dpms.off = 300;
    std::optional<MonitorPowerSettings> before = SwitchMonitorsOff();
    ASSERT_TRUE(before);
    EXPECT_EQ(*before, (MonitorPowerSettings{true, 0, 0, 300}));
    EXPECT_EQ(dpms.requests, (std::vector<std::string>{"force " + std::to_string(DPMSModeOff)}));
    dpms.requests.clear();
    SetMonitorPower(*before);
    EXPECT_EQ(dpms.requests, (std::vector<std::string>{"timeouts 0 0 300", "enable"}));
    EXPECT_TRUE(dpms.enabled);
}

TEST(MonitorPower, WithoutTheExtensionNothingIsAsked) {
    dpms = FakeDpms{};
    dpms.present = false;
    EXPECT_EQ(SwitchMonitorsOff(), std::nullopt);
    SetMonitorPower({true, 1, 2, 3});
    EXPECT_TRUE(dpms.requests.empty());
}

}  // namespace
}  // namespace calidor::platform
