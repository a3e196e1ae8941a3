// What the Win32 files share: text conversion between UTF-8 and the system's
// UTF-16, the system's error texts, window handles, and the record of every
// window whose messages reach a procedure of ours.
//
// The platform's headers name their constants as Windows does (WM_CLOSE,
// WHDR_DONE, WAVE_FORMAT_PCM): they are read before the system's headers,
// whose macros of the same names and values then take over. The system's
// ANSI/Unicode macros that would rename our functions are undone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Messages.h"
#include "platform/WaveFormat.h"
#include "platform/WaveOut.h"
#include "platform/Window.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef PeekMessage
#undef PostMessage
#undef SendMessage
#undef DispatchMessage
#undef DefWindowProc

namespace calidor::platform {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);
// The system's text for an error code (GetLastError), without the line end.
std::string SystemErrorText(DWORD error);

// A wave format as the system reads it: WAVEFORMATEX followed by its extra bytes.
std::vector<BYTE> ToNativeWaveFormat(const WaveFormatEx& format);

inline HWND ToHwnd(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }
inline WindowHandle ToHandle(HWND hwnd) { return reinterpret_cast<WindowHandle>(hwnd); }

// The window procedure of every window class the program registers: hands
// each message to the procedure installed with SetWindowProc, or to the
// system's default procedure when there is none.
LRESULT CALLBACK ProgramWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Registers a class whose windows use ProgramWindowProc; true when it exists now.
bool EnsureWindowClass(const wchar_t* name, UINT style);
// The class of the program's own top-level windows and of its OpenGL windows.
inline constexpr const wchar_t* kFormWindowClass = L"CalidorForm";
inline constexpr const wchar_t* kGLWindowClass = L"CalidorGLWindow";
// Forgets every procedure (the session ends) after destroying the windows left.
void DestroyAllWindows();

// A child of ours in a window of another program (a preview): when it is
// destroyed other than by us (ForgetForeignChild first), that program is
// closing the parent, which counts as gone from then on (NativeWindowExists)
// even while its destruction goes on.
void NoteForeignChild(HWND child, HWND parent);
void ForgetForeignChild(HWND child);
// Every window of ours hears of its WM_DESTROY here.
void NoteDestroyedChild(HWND child);

// The thread of the message loop: thread messages are posted to it.
DWORD MessageLoopThread();

}  // namespace calidor::platform
