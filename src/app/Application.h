// The application object: the program's message loop with its hooks (message,
// idle, exception, activation), its title, its main form and termination.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/Messages.h"

namespace calidor {

struct TRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// What the application needs of its main form (the settings form later).
class IMainForm {
public:
    virtual ~IMainForm() = default;
    // Asks the form to close; closing the main form ends the application.
    virtual void Close() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The form's window; 0 while it has none.
    virtual platform::WindowHandle Handle() const = 0;
    bool HandleAllocated() const { return Handle() != 0; }
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual TRect Bounds() const = 0;
    virtual void SetBounds(const TRect& bounds) = 0;
    // Whether the form sits inside another window.
    virtual bool HasParent() const = 0;
    // Drops every handler of the form's own events (create, destroy,
    // activate, close, paint, resize, show, ...): a refused second copy must
    // not run any of them.
    virtual void ClearEvents() = 0;
};

struct THintInfo {
    int CursorX = 0, CursorY = 0;
    int HideTimeout = 0;
};

class TApplication {
public:
    // --- Hooks (at most one handler each) ---
    // Every message the loop takes, before it is dispatched; setting
    // `handled` keeps it from its window.
    std::function<void(platform::Message& msg, bool& handled)> OnMessage;
    // Called whenever the queue is empty. `done` starts true: left true the
    // loop waits for the next message; cleared, the loop calls again at once.
    std::function<void(bool& done)> OnIdle;
    // An exception that reached the loop; without a handler ShowException.
    std::function<void(const std::exception& e)> OnException;
    // The program gained or lost the focus; its main form was minimised or
    // restored; the hint text changed (raised by the dialogs' hint windows).
    std::function<void()> OnActivate, OnDeactivate, OnMinimize, OnRestore, OnHint;
    // A key press before it is dispatched; setting `handled` consumes it.
    std::function<void(platform::Message& msg, bool& handled)> OnShortCut;
    // A hint is about to show; raised by the dialogs' hint windows.
    std::function<void(std::string& hint, bool& canShow, THintInfo& info)> OnShowHint;

    std::string Title;
    // The main form; a form clears this before it is destroyed.
    IMainForm* MainForm = nullptr;
    // Whether the program's windows have a task-bar button.
    bool ShowTaskbarButton = true;
    // Whether Run shows the main form first.
    bool ShowMainForm = true;

    // Shows the main form (when asked to) and handles messages until the
    // application terminates. Exceptions from handlers and window procedures
    // go to HandleException and the loop goes on.
    void Run();
    // Ends the loop: Terminated turns true at once and a WM_QUIT wakes the loop.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles every message waiting now, without waiting or idling.
    void ProcessMessages();
    // Handles one message, or idles once when there is none.
    void HandleMessage();
    void HandleException(const std::exception& e);
    // A message box with the exception's text and the title as caption.
    void ShowException(const std::exception& e);

private:
    bool ProcessMessage(platform::Message& msg);
    void Idle();
    void NoteAppMessage(const platform::Message& msg);

    bool FTerminated = false;
    bool FMinimized = false;
};

}  // namespace calidor
