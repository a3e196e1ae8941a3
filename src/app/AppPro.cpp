// TCustomApplicationPro (see AppPro.h).
#include "app/AppPro.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Convert.h"
#include "core/Error.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Power.h"
#include "platform/Settings.h"
#include "platform/Window.h"

namespace calidor {

using namespace platform;

namespace {

// The first instance constructed. The power window's procedure forwards every message to it, and
// only that same instance clears it on destruction.
TCustomApplicationPro* gProcessWide = nullptr;

constexpr const char* kPowerWindowClass = "AppEvents";
constexpr const char* kPowerErrorCaption = "ApplicationPro Error";
// The log keeps this many zero bytes ahead of its write position.
constexpr uint64_t kLogBlock = 16384;

// The host's stored value names (handed to the store encoded).
constexpr const char* kDataPathName = "DataPath";
constexpr const char* kAppPathName = "AppPath";
constexpr const char* kAppNameName = "AppName";
constexpr const char* kVersionName = "Version";
constexpr const char* kNeedDisplayName = "NeedDisplay";
constexpr const char* kNeedSystemName = "NeedSystem";

// Power-window failures are only shown to the user as an error box and never raised, so
// construction and destruction carry on.
void PowerError(const char* text) { ShowMessageBox(kPowerErrorCaption, text, MessageBoxIcon::Error); }

// A stored text as a log line shows it: quoted, control bytes as "?", cut
// when long.
std::string Excerpt(std::string_view text) {
    // Example: a 40-byte text shows its first 32 bytes followed by "...'", while "ab\tcd" shows as
    // 'ab?cd'.
    constexpr size_t kShown = 32;
    std::string shown;
    // The unsigned cast keeps bytes 0x80 and above as they are; only 0x00–0x1F and 0x7F become
    // "?".
    for (char c : text.substr(0, kShown)) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return "'" + shown + (text.size() > kShown ? "...'" : "'");
}

// Writes from the stream's current put position in chunks of at most 4096 bytes: 16384 goes as
// four full chunks, and 5000 as 4096 then 904. Nothing is checked here; callers detect failure
// through flush.
void WriteZeros(std::fstream& file, uint64_t count) {
    static const char zeros[4096] = {};
    for (; count > 0; count -= std::min<uint64_t>(count, sizeof zeros))
        file.write(zeros, std::streamsize(std::min<uint64_t>(count, sizeof zeros)));
}

}  // namespace

// Complements each byte, so applying it twice gives the original name back.
std::string EncodeName(std::string_view name) {
    std::string result(name);
    for (char& c : result) c = char(~static_cast<unsigned char>(c));
    return result;
}

// Example: "C:\Prog\Game.v2.exe" gives "Game", because the cut is at the first dot. A name without
// a dot comes back whole, since find yields npos.
std::string AppNameOf(std::string_view exeName) {
    std::string file = ExtractFileName(exeName);
    return file.substr(0, file.find('.'));
}

bool SplitVersionText(std::string_view text, std::string& major, std::string& minor) {
    // An empty text leaves both outputs untouched.
    if (text.empty()) return false;
    size_t at = text.find('.');
    // A "." anywhere takes precedence over ",". Examples: "2.10" gives "2"/"10" and "3,5" gives
    // "3"/"5".
    if (at == std::string_view::npos) at = text.find(',');
    major = std::string(text.substr(0, at));
    // Without any separator, "7" sets major to "7" and minor keeps whatever it held before.
    if (at != std::string_view::npos) minor = std::string(text.substr(at + 1));
    return true;
}

TPoint CenterFormPosition(int W, int H, int w, int h) {
    TPoint p;
    // Example: W=3840, H=1080, form 800x600 gives X=(1440-800)/2=320 and Y=(1080-600)/2=240. Tall
    // example: W=1080, H=1920 gives Y=(810-600)/2=105 and X=(1080-800)/2=140. A square screen
    // takes the else branch.
    if (W > H) {
        p.X = (H * 4 / 3 - w) / 2;
        // A form that would run past the right edge is pinned to that edge. The clamp that follows
        // keeps X at 0 when the form is wider than the screen.
        if (W < w + p.X) p.X = W - w;
        p.X = std::max(p.X, 0);
        p.Y = (H - h) / 2;
    } else {
        p.Y = (W * 3 / 4 - h) / 2;
        if (H < h + p.Y) p.Y = H - h;
        p.Y = std::max(p.Y, 0);
        p.X = (W - w) / 2;
    }
    return p;
}

// --- Life ---

TCustomApplicationPro::TCustomApplicationPro(TApplication& application, IMainForm* owner)
    : FApplication(application), FOwner(owner) {
    // Setup hooks the events again, replacing these with identical lambdas.
    HookApplicationEvents();
    // Only the first instance gets the power window. Later instances hook the application events
    // but own no window.
    if (gProcessWide == nullptr) {
        gProcessWide = this;
        CreatePowerWindow();
    }
}

TCustomApplicationPro::~TCustomApplicationPro() {
    // CloseOptions here stores pending written values. A store failure it catches is only recorded
    // in FWriteFailure and is not raised from the destructor.
    FInstanceLock.reset();
    CloseOptions();
    SetLogFile(false);
    if (gProcessWide == this) {
        gProcessWide = nullptr;
        DestroyPowerWindow();
    }
    UnhookApplicationEvents();  // the hooks call into this object
    HideApplicationWindows();
}

TCustomApplicationPro* TCustomApplicationPro::ProcessWide() { return gProcessWide; }

void TCustomApplicationPro::CreatePowerWindow() {
    // On failure FPowerWindow stays 0, so DestroyPowerWindow later returns at once.
    if (!RegisterWindowClass(kPowerWindowClass)) {
        PowerError("CreateWnd: Failed to register the window class!");
        return;
    }
    FPowerWindow = CreateMessageWindow(kPowerWindowClass, kPowerWindowClass);
    if (FPowerWindow == 0) {
        PowerError("CreateWnd: Unable to create window!");
        // The class is unregistered again so that no registration is left without a window.
        UnregisterWindowClass(kPowerWindowClass);
        return;
    }
    // The lambda captures nothing and looks up gProcessWide on every message. Once the owning
    // instance is gone, messages fall through to DefWindowProc.
    SetWindowProc(FPowerWindow, [](const platform::Message& msg) {
        return gProcessWide ? gProcessWide->WindowProc(msg) : DefWindowProc(msg);
    });
    ShowWindow(FPowerWindow, true);
    // DestroyPowerWindow undoes this with SetPowerWindow(0) before destroying the window.
    SetPowerWindow(FPowerWindow);
}

void TCustomApplicationPro::DestroyPowerWindow() {
    // Returns when creation failed or the window was already destroyed, so a second call does
    // nothing.
    if (FPowerWindow == 0) return;
    SetPowerWindow(0);
    if (!DestroyWindow(FPowerWindow)) PowerError("KillWnd: Unable to destroy window!");
    FPowerWindow = 0;
    if (!UnregisterWindowClass(kPowerWindowClass)) PowerError("KillWnd: Unable to unregister window class!");
}

// --- Application events ---

void TCustomApplicationPro::HookApplicationEvents() {
    // Every hook captures this, which is why the destructor must remove them before the object
    // goes away.
    TApplication& app = FApplication;
    app.OnActivate = [this] { AppActivate(); };
    app.OnDeactivate = [this] { AppDeactivate(); };
    app.OnException = [this](const std::exception& e) { Exception(e); };
    app.OnHint = [this] { Hint(); };
    app.OnMessage = [this](platform::Message& msg, bool& handled) { Message(msg, handled); };
    app.OnMinimize = [this] { AppMinimize(); };
    app.OnRestore = [this] { AppRestore(); };
    app.OnShowHint = [this](std::string& hint, bool& canShow, THintInfo& info) { ShowHint(hint, canShow, info); };
    app.OnShortCut = [this](platform::Message& msg, bool& handled) { ShortCut(msg, handled); };
    // The idle hook is set through HookIdle so that IdleUnhooked can remove and restore it alone.
    HookIdle();
}

void TCustomApplicationPro::UnhookApplicationEvents() {
    TApplication& app = FApplication;
    // The chained assignment works because all five hooks share the type std::function<void()>.
    app.OnActivate = app.OnDeactivate = app.OnHint = app.OnMinimize = app.OnRestore = nullptr;
    app.OnException = nullptr;
    app.OnMessage = app.OnShortCut = nullptr;
    app.OnShowHint = nullptr;
    app.OnIdle = nullptr;
}

void TCustomApplicationPro::HookIdle() {
    FApplication.OnIdle = [this](bool& done) { Idle(done); };
}

void TCustomApplicationPro::UnhookIdle() { FApplication.OnIdle = nullptr; }

// --- Set-up ---

void TCustomApplicationPro::SetupPaths(std::string_view programFile) {
    // Example: "C:\Prog\Game.exe" gives AppName "Game", AppPath "C:\Prog\" and LogFileName
    // "C:\Prog\Game.log". DataPath is reset to AppPath, and LoadOptions may replace it later.
    ExeName = std::string(programFile);
    AppName = AppNameOf(programFile);
    AppPath = ExtractFilePath(programFile);
    DataPath = AppPath;
    SystemPath = SystemFolder();
    WindowsPath = WindowsFolder();
    LogFileName = AppPath + AppName + ".log";
}

void TCustomApplicationPro::Setup() {
    // A Title set on the component is pushed to the application; otherwise the application's title
    // is copied back. When both are empty, Title stays empty.
    if (!Title.empty()) FApplication.Title = Title;
    if (!FApplication.Title.empty()) Title = FApplication.Title;
    // The running program's file, links resolved: already its full, long form.
    SetupPaths(ProgramPath());
    // RegistryKey is built from Title, Company and MajorVersion, so it uses the title settled just
    // above.
    RemoveAbandonedSaves(RegistryKey());
    HookApplicationEvents();
    // With InstanceGuard off, no lock is taken and FInstanceRefused stays false.
    if (!InstanceGuard) return;
    FInstanceLock = InstanceLock::TryAcquire(SemaphoreName());
    if (FInstanceLock) return;
    // Another copy runs: this one shows nothing and ends at once.
    FInstanceRefused = true;
    // Log now returns at once. This refused copy therefore never opens, and so never truncates,
    // the log file that the running copy writes.
    SetLogFile(false);
    FApplication.Terminate();
    FApplication.ShowMainForm = false;
    // Clearing the owner's events keeps its handlers from running in a copy that is ending.
    if (FOwner != nullptr) {
        FOwner->ClearEvents();
        FOwner->Hide();
    }
}

// --- Settings store ---

std::string TCustomApplicationPro::RegistryKey() const {
    // Example: Company "Studio", Title "Chess" and MajorVersion "2" give "Software\Studio\Chess
    // 2".
    std::string key = "Software\\";
    if (!Company.empty()) key += Company + "\\";
    return key + Title + " " + MajorVersion;
}

void TCustomApplicationPro::SetReadMode(bool value) {
    // Only an actual change closes the key; setting the same value keeps it open.
    if (value != FReadMode) CloseKey();
    FReadMode = value;
}

void TCustomApplicationPro::SetRetryOptions(bool value) {
    if (value != FRetryOptions) CloseKey();
    FRetryOptions = value;
}

// Pending written values are not stored here; CloseOptions does that first.
void TCustomApplicationPro::CloseKey() { FKey.reset(); }

void TCustomApplicationPro::CloseOptions() {
    StorePendingValues();
    CloseKey();
}

SettingsKey* TCustomApplicationPro::OpenKey() {
    // Only reads open the key: writes wait until it closes.
    if (!FKey) FKey = SettingsKey::OpenForRead(RegistryKey());
    return FKey.get();
}

std::optional<std::string> TCustomApplicationPro::ReadValue(const std::string& name) {
    // Pending values count only while the current key equals the key they were written for, so a
    // changed Title or version hides them from reads.
    if (FPendingKey == RegistryKey())
        for (const auto& [pending, value] : FPendingValues)
            if (SameText(pending, name)) return value;
    SettingsKey* key = OpenKey();
    // With no key there is no value, and the caller uses its default.
    return key ? key->ReadString(name) : std::nullopt;
}

void TCustomApplicationPro::StorePendingValues() {
    if (FPendingValues.empty()) return;
    // The pending list is emptied before the attempt, so values that fail twice are dropped. The
    // local copy keeps them for the retry.
    auto values = std::exchange(FPendingValues, {});
    auto store = [&] { SettingsKey::OpenForWrite(FPendingKey)->WriteStrings(values); };
    try {
        store();
        return;
    } catch (const std::exception& e) {
        // Without retry mode the failure is recorded, but only if none is recorded yet, so the
        // earliest error is the one SaveOptions raises.
        if (!FRetryOptions) {
            if (FWriteFailure.empty()) FWriteFailure = e.what();
            return;
        }
    }
    // Once more with the key reopened; the retry mode stays off afterwards.
    SetRetryOptions(false);
    try {
        store();
    } catch (const std::exception& e) {
        // Kept, not swallowed: losing the user's settings silently would look like success.
        if (FWriteFailure.empty()) FWriteFailure = e.what();
    }
}

std::string TCustomApplicationPro::StoredName(std::string_view name) const {
    return EncodedNames ? EncodeName(name) : std::string(name);
}

const std::string* TCustomApplicationPro::OverrideOf(std::string_view name) const {
    if (EncodedNames) return nullptr;  // the host's own settings come from the store only
    // The last one given wins.
    for (auto item = OptionOverrides.rbegin(); item != OptionOverrides.rend(); ++item) {
        std::string_view pattern = item->Name;
        bool matches = pattern.starts_with('*') ? name.ends_with(pattern.substr(1)) : name == pattern;
        if (matches) return &item->Value;
    }
    return nullptr;
}

std::string TCustomApplicationPro::ReadOptionString(std::string_view name, std::string_view defaultValue) {
    // An override bypasses both the store and any pending written value.
    if (const std::string* value = OverrideOf(name)) return *value;
    // Switching from write mode closes the key.
    SetReadMode(true);
    std::string result(defaultValue);
    std::string stored = StoredName(name);
    // Reopens the key and reads once more (the value may have appeared meanwhile).
    auto retry = [&] {
        SetRetryOptions(false);
        try {
            if (auto value = ReadValue(stored)) result = *value;
        } catch (const std::exception&) {
            // a store that cannot be read gives the default
        }
        SetRetryOptions(true);
    };
    try {
        // A missing value also triggers the retry in retry mode.
        if (auto value = ReadValue(stored)) return *value;
        if (FRetryOptions) retry();
    } catch (const std::exception&) {
        if (FRetryOptions) retry();
    }
    return result;
}

bool TCustomApplicationPro::ReadOptionBool(std::string_view name, bool defaultValue) {
    // An empty stored text counts as missing. Any other text that does not convert lets StrToBool
    // raise.
    std::string text = ReadOptionString(name, "");
    return text.empty() ? defaultValue : StrToBool(text);
}

int32_t TCustomApplicationPro::ReadOptionInteger(std::string_view name, int32_t defaultValue) {
    std::string text = ReadOptionString(name, "");
    return text.empty() ? defaultValue : StrToInt(text);
}

bool TCustomApplicationPro::LoadOptionBool(std::string_view name, bool defaultValue) {
    std::string text = ReadOptionString(name, "");
    if (text.empty()) return defaultValue;
    if (std::optional<bool> value = TryStrToBool(text)) return *value;
    // The replacement is logged as the same text WriteOptionBool would store.
    LogIgnoredOption(name, text, defaultValue ? "-1" : "0");
    return defaultValue;
}

int32_t TCustomApplicationPro::LoadOptionInteger(std::string_view name, int32_t defaultValue, int32_t low,
                                                 int32_t high) {
    std::string text = ReadOptionString(name, "");
    // The default is clamped too, without a log line: default 50 with range 0..10 gives 10.
    if (text.empty()) return std::clamp(defaultValue, low, high);
    std::optional<int32_t> value = TryStrToInt(text);
    // Example: stored "250" with range 0..100 is used as 100 and logged. For "abc" the optional is
    // empty, so the comparison is always unequal and the clamped default is logged.
    int32_t used = std::clamp(value.value_or(defaultValue), low, high);
    if (used != value) LogIgnoredOption(name, text, IntToStr(used));
    return used;
}

void TCustomApplicationPro::LogIgnoredOption(std::string_view name, std::string_view stored, std::string_view used) {
    try {
        // Any failure building or writing the line is swallowed.
        Log("Setting " + StoredName(name) + ": " + Excerpt(stored) + " cannot be used; " + std::string(used) +
            " is used instead");
    } catch (const std::exception&) {
        // a log that cannot be written must not stop the start
    }
}

void TCustomApplicationPro::WriteOptionString(std::string_view name, std::string_view value) {
    // Switching from read mode closes the key.
    SetReadMode(false);
    std::string key = RegistryKey();
    // Pending values for another key are stored first, so one batch always belongs to a single
    // key.
    if (!FPendingValues.empty() && FPendingKey != key) StorePendingValues();
    FPendingKey = key;
    std::string stored = StoredName(name);
    // Writing the same name again replaces its value in place, so the list keeps one entry per
    // name.
    for (auto& [pending, pendingValue] : FPendingValues)
        if (SameText(pending, stored)) {
            pendingValue = std::string(value);
            return;
        }
    FPendingValues.emplace_back(std::move(stored), std::string(value));
}

void TCustomApplicationPro::WriteOptionBool(std::string_view name, bool value) {
    WriteOptionString(name, value ? "-1" : "0");
}

void TCustomApplicationPro::WriteOptionInteger(std::string_view name, int32_t value) {
    WriteOptionString(name, IntToStr(value));
}

void TCustomApplicationPro::LoadOptions() {
    // EncodedNames stays true afterwards. OverrideOf then ignores OptionOverrides for this and
    // every later read until something sets it back.
    SetRetryOptions(true);
    EncodedNames = true;
    // Each current value is the default, so a value missing from the store keeps what SetupPaths
    // gave.
    DataPath = ReadOptionString(EncodeName(kDataPathName), DataPath);
    AppPath = ReadOptionString(EncodeName(kAppPathName), AppPath);
    AppName = ReadOptionString(EncodeName(kAppNameName), AppName);
    std::string version = ReadOptionString(EncodeName(kVersionName), VersionText());
    // An empty stored version leaves both version parts unchanged.
    SplitVersionText(version, MajorVersion, MinorVersion);
    // The setters pass both flags to SetKeepAwake, so the loaded keep-awake request applies at
    // once.
    SetNeedDisplay(LoadOptionBool(EncodeName(kNeedDisplayName), FNeedDisplay));
    SetNeedSystem(LoadOptionBool(EncodeName(kNeedSystemName), FNeedSystem));
    // With no handler, the key stays open until the next idle pass closes it.
    if (OnLoadOptions) {
        OnLoadOptions();
        CloseOptions();
    }
}

void TCustomApplicationPro::SaveOptions() {
    SetRetryOptions(true);
    EncodedNames = true;
    // Only DataPath and the two flags are written. AppPath, AppName and Version are read by
    // LoadOptions but never saved here.
    WriteOptionString(EncodeName(kDataPathName), DataPath);
    WriteOptionBool(EncodeName(kNeedDisplayName), FNeedDisplay);
    WriteOptionBool(EncodeName(kNeedSystemName), FNeedSystem);
    if (OnSaveOptions) {
        try {
            OnSaveOptions();
        } catch (...) {
            // The whole pending list is emptied before rethrowing, so nothing from before or
            // during this save reaches the store.
            FPendingValues.clear();  // nothing of a save that failed half-way is stored
            throw;
        }
    }
    // Every value of the save goes to the store at once.
    CloseOptions();
    // The first recorded failure, possibly left by an earlier idle-pass store, is raised and
    // cleared, so it is raised only once.
    if (!FWriteFailure.empty()) throw Error(std::exchange(FWriteFailure, {}));
}

// --- Start, stop, idle, exceptions ---

void TCustomApplicationPro::Start() {
    // OnStart runs once for each stop; further calls do nothing until Stop.
    if (FState != StateStopped) return;
    if (OnStart) OnStart();
    FState = StateStarted;
}

void TCustomApplicationPro::Stop() {
    if (FState == StateStopped) return;
    if (OnStop) OnStop();
    FState = StateStopped;
}

void TCustomApplicationPro::Idle(bool& done) {
    if (FState == StateStopped) {
        // While OnStart runs, the idle hook is off, so message processing inside it cannot
        // re-enter Idle.
        IdleUnhooked unhooked(*this);
        Start();
        platform::Sleep(1);
    }
    if (OnIdle) {
        IdleUnhooked unhooked(*this);
        OnIdle(done);
    }
    done = false;  // call again at once: every pass is a frame
    CloseOptions();  // the key is never held across passes
}

void TCustomApplicationPro::Exception(const std::exception& e) {
    // A log failure is swallowed.
    if (Debug) {
        try {
            Log(e.what());
        } catch (const std::exception&) {
            // the exception itself is what must reach the user
        }
    }
    IdleUnhooked unhooked(*this);
    // The cursor is made visible before the handler or the message box runs.
    ShowCursor(true);
    if (OnException) {
        OnException(e);
    } else {
        ShowMessageBox(FApplication.Title, e.what(), MessageBoxIcon::Error);
        // The application is terminated only on this default path; an OnException handler decides
        // for itself.
        FApplication.Terminate();
    }
}

// --- Event forwarders ---

void TCustomApplicationPro::Message(platform::Message& msg, bool& handled) {
    if (OnMessage) OnMessage(msg, handled);
}

bool TCustomApplicationPro::Help(uint16_t command, intptr_t data, bool& callHelp) {
    // Without a handler the result is false and callHelp is left untouched.
    return OnHelp ? OnHelp(command, data, callHelp) : false;
}

void TCustomApplicationPro::Hint() {
    if (OnHint) OnHint();
}

void TCustomApplicationPro::AppDeactivate() {
    if (OnDeactivate) OnDeactivate();
}

void TCustomApplicationPro::AppActivate() {
    if (OnActivate) OnActivate();
}

void TCustomApplicationPro::AppMinimize() {
    if (OnMinimize) OnMinimize();
}

void TCustomApplicationPro::AppRestore() {
    if (OnRestore) OnRestore();
}

void TCustomApplicationPro::ShortCut(platform::Message& msg, bool& handled) {
    if (OnShortCut) OnShortCut(msg, handled);
}

void TCustomApplicationPro::ShowHint(std::string& hint, bool& canShow, THintInfo& info) {
    if (OnShowHint) OnShowHint(hint, canShow, info);
}

void TCustomApplicationPro::PowerOff() {
    if (OnPowerOff) OnPowerOff();
}

void TCustomApplicationPro::PowerOn() {
    if (OnPowerOn) OnPowerOn();
}

// --- Power window and power requests ---

intptr_t TCustomApplicationPro::WindowProc(const platform::Message& msg) {
    // WM_CLOSE ends the thread's message loop, not just this window.
    if (msg.message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    if (msg.message == WM_POWERBROADCAST) {
        switch (msg.wParam) {
        case PBT_APMQUERYSUSPEND:
        case PBT_APMQUERYSTANDBY:
            // Suspend is refused only while disabled; otherwise the query reaches DefWindowProc.
            if (!FSuspendEnabled) return BROADCAST_QUERY_DENY;
            break;
        case PBT_APMSUSPEND:
        case PBT_APMSTANDBY:
            PowerOff();
            break;
        case PBT_APMRESUMECRITICAL:
        case PBT_APMRESUMESUSPEND:
        case PBT_APMRESUMESTANDBY:
            PowerOn();
            break;
        default:
            break;
        }
    }
    // Handled power events also end here; only a refused query and WM_CLOSE return early.
    return DefWindowProc(msg);
}

void TCustomApplicationPro::SetSuspendEnabled(bool value) {
    // An unchanged value triggers no refresh.
    if (value == FSuspendEnabled) return;
    FSuspendEnabled = value;
    // The system asks the power window again, which now answers otherwise.
    if (gProcessWide == this && FPowerWindow != 0) RefreshSuspendQuery();
}

void TCustomApplicationPro::SetNeedDisplay(bool value) {
    FNeedDisplay = value;
    // Both flags are passed each time, so setting one keeps the other request in force.
    SetKeepAwake(FNeedDisplay, FNeedSystem);
}

void TCustomApplicationPro::SetNeedSystem(bool value) {
    FNeedSystem = value;
    SetKeepAwake(FNeedDisplay, FNeedSystem);
}

// --- Log ---

void TCustomApplicationPro::SetLogFile(bool value) {
    FLogFile = value;
    // After closing, the next Log with LogFile set recreates the file and truncates it.
    if (!value) FLog.reset();
}

// The log is a run of lines (text, CR, LF) followed by zero bytes: the file
// is created with 16 384 zeros, and whenever a line would end past the end of
// the file, 16 384 zeros are first written at the write position.
void TCustomApplicationPro::Log(std::string_view text) {
    if (!FLogFile) return;
    auto fail = [this] {
        // errno is read before reset so that closing the stream cannot change the reported reason.
        std::string reason = errno ? std::strerror(errno) : "write error";
        FLog.reset();
        throw Error("Cannot create file \"" + LogFileName + "\". " + reason);
    };
    if (!FLog) {
        // Cleared so that a stale errno is not reported as the cause.
        errno = 0;
        {
            // A separate stream creates and truncates the file, and closes at the end of the
            // block. Opening in in|out mode, as done next, needs an existing file and does not
            // truncate it.
            std::fstream create(LogFileName, std::ios::out | std::ios::binary | std::ios::trunc);
            WriteZeros(create, kLogBlock);
            if (!create.flush()) fail();
        }
        FLog = std::make_unique<std::fstream>(LogFileName, std::ios::in | std::ios::out | std::ios::binary);
        if (!*FLog) fail();
        FLogPosition = 0;
        FLogSize = kLogBlock;
    }
    std::string line = std::string(text) + "\r\n";
    errno = 0;
    // Example: position 16380 with a 6-byte line gives 16386 > 16384. Zeros are written from
    // 16380, the size becomes 32764, and the line then overwrites the first of them.
    if (FLogPosition + line.size() > FLogSize) {
        FLog->seekp(std::streamoff(FLogPosition));
        WriteZeros(*FLog, kLogBlock);
        FLogSize = std::max(FLogSize, FLogPosition + kLogBlock);
    }
    // The zero write moved the put position, so it is set back before the line is written.
    FLog->seekp(std::streamoff(FLogPosition));
    FLog->write(line.data(), std::streamsize(line.size()));
    if (!FLog->flush()) fail();
    FLogPosition += line.size();
    FLogSize = std::max(FLogSize, FLogPosition);
}

// --- Windows ---

void TCustomApplicationPro::CloseRequest() {
    HideApplicationWindows();
    ShowCursor(true);
    // The form's own close handling runs. Terminate is used only when there is no main form.
    if (FApplication.MainForm != nullptr) FApplication.MainForm->Close();
    else FApplication.Terminate();
}

void TCustomApplicationPro::HideApplicationWindows() {
    // The program has no window of its own besides its forms on this system.
    IMainForm* form = FApplication.MainForm;
    // A form without a handle is skipped, so no window is created just to hide it.
    if (form != nullptr && form->HandleAllocated()) form->Hide();
}

void TCustomApplicationPro::HideTaskbarButton() {
    // The application flag is always set, but the button is changed directly only for a form whose
    // handle already exists.
    FApplication.ShowTaskbarButton = false;
    IMainForm* form = FApplication.MainForm;
    if (form != nullptr && form->HandleAllocated()) SetTaskbarButton(form->Handle(), false);
}

void TCustomApplicationPro::CenterMainForm() {
    IMainForm* form = FApplication.MainForm;
    // A form with a parent is left where it is.
    if (form == nullptr || form->HasParent()) return;
    WindowBounds screen = ScreenBounds();
    TRect bounds = form->Bounds();
    TPoint at = CenterFormPosition(screen.width, screen.height, bounds.Width, bounds.Height);
    // The offsets are added to the screen's origin, so a screen that does not start at 0,0 is
    // handled.
    bounds.Left = screen.left + at.X;
    bounds.Top = screen.top + at.Y;
    form->SetBounds(bounds);
}

}  // namespace calidor
