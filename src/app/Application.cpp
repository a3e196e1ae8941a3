// The application object's message loop (see Application.h).
#include "app/Application.h"

#include "platform/MessageBox.h"

namespace calidor {

using namespace platform;

namespace {

// An empty std::function would throw std::bad_function_call when called, so empty events are
// skipped here.
void Call(const std::function<void()>& handler) {
    if (handler) handler();
}

}  // namespace

// FTerminated is checked only between messages. An exception escaping one message goes to
// HandleException, and the loop carries on with the next message.
void TApplication::Run() {
    if (MainForm != nullptr && ShowMainForm) MainForm->Show();
    while (!FTerminated) {
        try {
            HandleMessage();
        } catch (const std::exception& e) {
            HandleException(e);
        }
    }
}

void TApplication::Terminate() {
    // A second call returns here, so at most one WM_QUIT is posted however often Terminate is
    // called.
    if (FTerminated) return;
    FTerminated = true;
    PostQuitMessage(0);
}

void TApplication::ProcessMessages() {
    Message msg;
    // The loop stops as soon as PeekMessage finds the queue empty. A WM_QUIT met on the way counts
    // as handled, so draining carries on past it.
    while (ProcessMessage(msg)) {
    }
}

void TApplication::HandleMessage() {
    Message msg;
    // Idle runs only when no message was waiting.
    if (!ProcessMessage(msg)) Idle();
}

bool TApplication::ProcessMessage(Message& msg) {
    if (!PeekMessage(msg)) return false;
    // WM_QUIT reaches neither the hooks nor any window; it only ends the loop.
    if (msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    bool handled = false;
    // Handlers are called through copies: a hook may replace itself while it runs.
    if (auto hook = OnMessage) hook(msg, handled);
    // OnShortCut sees only key-down messages that OnMessage left unhandled.
    if (!handled && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && OnShortCut)
        OnShortCut(msg, handled);
    if (handled) return true;
    // The application's own events fire before the window procedure sees the message.
    NoteAppMessage(msg);
    DispatchMessage(msg);
    return true;
}

// Messages that concern the application as a whole become its events.
void TApplication::NoteAppMessage(const Message& msg) {
    if (msg.message == WM_ACTIVATEAPP) {
        // A nonzero wParam means the program gained the focus.
        Call(msg.wParam ? OnActivate : OnDeactivate);
    } else if (msg.message == WM_SIZE && MainForm != nullptr && msg.hwnd == MainForm->Handle()) {
        bool minimized = msg.wParam == SIZE_MINIMIZED;
        // Only a change of state raises an event. Two SIZE_MINIMIZED messages in a row raise
        // OnMinimize once, and any other size type after a minimise raises OnRestore.
        if (minimized != FMinimized) {
            FMinimized = minimized;
            Call(minimized ? OnMinimize : OnRestore);
        }
    }
}

void TApplication::Idle() {
    bool done = true;
    if (auto hook = OnIdle) hook(done);
    // With termination requested, the wait is skipped so that Run can leave its loop at once.
    if (done && !FTerminated) WaitMessage();
}

void TApplication::HandleException(const std::exception& e) {
    // An installed handler replaces the message box entirely.
    if (auto hook = OnException) hook(e);
    else ShowException(e);
}

void TApplication::ShowException(const std::exception& e) {
    ShowMessageBox(Title, e.what(), MessageBoxIcon::Error);
}

}  // namespace calidor
