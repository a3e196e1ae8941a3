// TCustomApplicationPro, the root of the application chain: the program's
// paths, the settings store, the log file, the single-instance guard, the
// hidden power window, keep-awake requests and the close request.
#pragma once

#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Application.h"
#include "platform/Messages.h"

namespace calidor {

namespace platform {
class InstanceLock;
class SettingsKey;
}  // namespace platform

// The host's own value names are handed to the store encoded, every byte
// complemented; encoding twice gives the plain name back.
std::string EncodeName(std::string_view name);

// The file name (without folder) up to, not including, its first ".".
std::string AppNameOf(std::string_view exeName);

// Splits a version text at its first "." or, without one, at its first ",";
// false (and nothing changed) for an empty text. A text without either
// separator is all major version.
bool SplitVersionText(std::string_view text, std::string& major, std::string& minor);

// Where CenterMainForm puts a form of w x h on a screen of W x H: on a wide
// screen centred on its left 4:3 area (so that a desktop of two screens side
// by side shows it on the first), on a tall screen on its top 4:3 area.
struct TPoint {
    int X = 0, Y = 0;
};
TPoint CenterFormPosition(int screenWidth, int screenHeight, int formWidth, int formHeight);

// Settings that the command line gives for one run: a plain value name
// and its value as stored text. A name beginning with "*" stands for every
// name that ends with the rest ("*Played": each sound's on/off setting).
// Where two name the same value, the later one counts.
struct TOptionOverride {
    std::string Name;
    std::string Value;
};
using TOptionOverrides = std::vector<TOptionOverride>;

class TCustomApplicationPro {
public:
    // State values.
    static constexpr uint8_t StateStopped = 0;
    static constexpr uint8_t StateStarted = 2;

    // `owner` is the form that holds the component (may be nullptr): a
    // refused second copy hides it and clears its events.
    explicit TCustomApplicationPro(TApplication& application, IMainForm* owner = nullptr);
    virtual ~TCustomApplicationPro();
    TCustomApplicationPro(const TCustomApplicationPro&) = delete;
    TCustomApplicationPro& operator=(const TCustomApplicationPro&) = delete;

    // --- Identity and paths ---
    std::string Title, Company;
    std::string MajorVersion = "1", MinorVersion = "0";
    std::string AppName;      // the program's file name up to its first "."
    std::string AppPath;      // the program's folder, with a trailing separator
    std::string DataPath;     // the data folder, initially AppPath
    std::string SystemPath;   // the system's library folder (platform/Paths.h)
    std::string WindowsPath;  // the operating system's folder (platform/Paths.h)
    std::string ExeName;      // the program's full file name
    std::string LogFileName;  // AppPath + AppName + ".log"

    bool InstanceGuard = true;
    bool Debug = false;  // log every exception's message
    // Whether value names given to the six read/write operations are encoded.
    bool EncodedNames = false;

    // --- Events ---
    std::function<void()> OnLoadOptions, OnSaveOptions, OnStart, OnStop;
    std::function<void(const std::exception& e)> OnException;
    std::function<void(platform::Message& msg, bool& handled)> OnMessage;
    std::function<bool(uint16_t command, intptr_t data, bool& callHelp)> OnHelp;
    std::function<void()> OnHint;
    std::function<void(bool& done)> OnIdle;
    std::function<void()> OnDeactivate, OnActivate, OnMinimize, OnRestore;
    std::function<void(platform::Message& msg, bool& handled)> OnShortCut;
    std::function<void(std::string& hint, bool& canShow, THintInfo& info)> OnShowHint;
    std::function<void()> OnPowerOff, OnPowerOn;

    // --- Properties with behaviour ---
    bool LogFile() const { return FLogFile; }
    void SetLogFile(bool value);  // false closes the log
    // Switching either closes the open key, so that the next access opens it anew.
    bool ReadMode() const { return FReadMode; }
    void SetReadMode(bool value);
    bool RetryOptions() const { return FRetryOptions; }
    void SetRetryOptions(bool value);
    // Whether the system may suspend while the program runs; while false,
    // its suspend query is refused.
    bool SuspendEnabled() const { return FSuspendEnabled; }
    void SetSuspendEnabled(bool value);
    bool NeedDisplay() const { return FNeedDisplay; }
    void SetNeedDisplay(bool value);
    bool NeedSystem() const { return FNeedSystem; }
    void SetNeedSystem(bool value);

    uint8_t State() const { return FState; }
    TApplication& Application() const { return FApplication; }
    IMainForm* Owner() const { return FOwner; }
    // Whether Setup found another copy running (this one then ends at once).
    bool InstanceRefused() const { return FInstanceRefused; }
    // The name of the single-instance guard: AppName + "Semaphore".
    std::string SemaphoreName() const { return AppName + "Semaphore"; }
    // The first instance created, which owns the power window; nullptr when none lives.
    static TCustomApplicationPro* ProcessWide();
    platform::WindowHandle PowerWindow() const { return FPowerWindow; }

    // --- Settings store ---
    // "Software\<Company>\<Title> <MajorVersion>" (without Company when it is empty).
    std::string RegistryKey() const;
    // Plain-named values that reads give instead of the stored ones, for
    // this run only: writes still go to the store, so saving keeps what the
    // user accepts and a run that saves nothing leaves the store as it was.
    TOptionOverrides OptionOverrides;
    // Reads never raise: a missing key or value, or an unreadable store,
    // gives the default. Bool and integer reads raise ConvertError for a
    // stored text that is no number. A value written and not yet stored
    // reads as written.
    std::string ReadOptionString(std::string_view name, std::string_view defaultValue);
    bool ReadOptionBool(std::string_view name, bool defaultValue);
    int32_t ReadOptionInteger(std::string_view name, int32_t defaultValue);
    // The reads for loading the settings: a stored text that does not
    // convert gives the default instead of an error, and an integer is kept
    // within low..high (its control's range); the log says when a stored
    // value was not taken as it is.
    bool LoadOptionBool(std::string_view name, bool defaultValue);
    int32_t LoadOptionInteger(std::string_view name, int32_t defaultValue, int32_t low = INT32_MIN,
                              int32_t high = INT32_MAX);
    // The log line for a stored text that was not taken as it is, and the
    // value used instead.
    void LogIgnoredOption(std::string_view name, std::string_view stored, std::string_view used);
    // Writes store "-1"/"0" for booleans and decimal text for integers. The
    // values written are kept until the key closes (CloseOptions: at the end
    // of SaveOptions, after every idle pass, at destruction) and then stored
    // together in one replacement of the key's file, so a save is all or
    // nothing. A store that fails is retried once with the key reopened
    // (RetryOptions); a failure that remains is kept, and the next
    // SaveOptions raises it.
    void WriteOptionString(std::string_view name, std::string_view value);
    void WriteOptionBool(std::string_view name, bool value);
    void WriteOptionInteger(std::string_view name, int32_t value);
    // Stores the values written meanwhile and closes the key.
    void CloseOptions();
    // The first write failure not yet raised by SaveOptions ("" when none).
    const std::string& PendingWriteFailure() const { return FWriteFailure; }

    // --- Other operations ---
    // Appends the line to the log file when LogFile is set (see the .cpp for
    // its layout). Raises calidor::Error when the file cannot be written.
    void Log(std::string_view text);
    // Hides the windows, shows the cursor and closes the main form (or
    // terminates the application when there is none).
    void CloseRequest();
    void HideApplicationWindows();
    void HideTaskbarButton();
    // Places a main form without a parent by CenterFormPosition.
    void CenterMainForm();
    std::string VersionText() const { return MajorVersion + "." + MinorVersion; }
    // ExeName, AppName, AppPath, DataPath, SystemPath, WindowsPath and
    // LogFileName for the given program file (Setup passes the running one).
    void SetupPaths(std::string_view programFile);

    // --- Virtual operations ---
    // The first idle pass: OnStart, then State 2.
    virtual void Start();
    // OnStop, then State 0. The owner calls it when the application ends.
    virtual void Stop();
    // The power window's procedure.
    virtual intptr_t WindowProc(const platform::Message& msg);
    // An exception that reached the application: logged with Debug, then
    // OnException or a message box with the title, after which the
    // application terminates.
    virtual void Exception(const std::exception& e);
    virtual void Message(platform::Message& msg, bool& handled);
    virtual bool Help(uint16_t command, intptr_t data, bool& callHelp);
    virtual void Hint();
    // One pass of the message loop's idle time; always asks to be called again.
    virtual void Idle(bool& done);
    virtual void AppDeactivate();
    virtual void AppActivate();
    virtual void AppMinimize();
    virtual void AppRestore();
    virtual void ShortCut(platform::Message& msg, bool& handled);
    virtual void ShowHint(std::string& hint, bool& canShow, THintInfo& info);
    virtual void PowerOff();
    virtual void PowerOn();
    // After the owner has loaded: title, paths, event hooks, instance guard,
    // and the removal of temporary files that a copy killed while saving
    // the settings left behind.
    virtual void Setup();
    virtual void LoadOptions();
    // Raises calidor::Error "Settings could not be saved to <file>: <reason>"
    // when any value could not be written.
    virtual void SaveOptions();

protected:
    void HookApplicationEvents();
    void HookIdle();
    void UnhookIdle();

private:
    // Keeps the application's idle hook off for the duration of a scope.
    class IdleUnhooked {
    public:
        explicit IdleUnhooked(TCustomApplicationPro& host) : FHost(host) { FHost.UnhookIdle(); }
        ~IdleUnhooked() { FHost.HookIdle(); }
        IdleUnhooked(const IdleUnhooked&) = delete;
        IdleUnhooked& operator=(const IdleUnhooked&) = delete;

    private:
        TCustomApplicationPro& FHost;
    };

    platform::SettingsKey* OpenKey();
    // Frees the key object; the values written meanwhile stay pending.
    void CloseKey();
    std::optional<std::string> ReadValue(const std::string& name);
    // Stores the pending values in one replacement of the key's file.
    void StorePendingValues();
    std::string StoredName(std::string_view name) const;
    const std::string* OverrideOf(std::string_view name) const;
    void CreatePowerWindow();
    void DestroyPowerWindow();
    void UnhookApplicationEvents();

    TApplication& FApplication;
    IMainForm* FOwner;
    std::unique_ptr<platform::InstanceLock> FInstanceLock;
    std::unique_ptr<std::fstream> FLog;
    uint64_t FLogPosition = 0, FLogSize = 0;
    bool FLogFile = false;
    uint8_t FState = StateStopped;
    std::unique_ptr<platform::SettingsKey> FKey;
    // Values written and not yet stored (stored names), and their key.
    std::vector<std::pair<std::string, std::string>> FPendingValues;
    std::string FPendingKey;
    bool FSuspendEnabled = false;
    bool FReadMode = false;
    bool FRetryOptions = false;
    bool FNeedDisplay = false;
    bool FNeedSystem = false;
    bool FInstanceRefused = false;
    std::string FWriteFailure;
    platform::WindowHandle FPowerWindow = 0;
};

}  // namespace calidor
