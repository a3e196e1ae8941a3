// Dear ImGui on an SDL window (see DialogSurface.h): ImGui's SDL back end
// reads the input and SDL's software renderer paints the draw lists into the
// window.
#include "platform/DialogSurface.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <cstring>
#include <deque>
#include <optional>

#include "core/Error.h"
#include "platform/linux/WindowRegistry.h"

namespace calidor::platform {

namespace {

SDL_Renderer* Renderer(void* renderer) { return static_cast<SDL_Renderer*>(renderer); }

// Paints ImGui's draw lists with SDL's geometry calls: the vertices carry
// position, texture coordinate and an RGBA colour laid out as SDL_Color.
void PaintDrawData(SDL_Renderer* renderer, const ImDrawData* data) {
    const ImVec2 origin = data->DisplayPos;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback != nullptr) {
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            SDL_Rect clip{int(cmd.ClipRect.x - origin.x), int(cmd.ClipRect.y - origin.y),
                          int(cmd.ClipRect.z - cmd.ClipRect.x), int(cmd.ClipRect.w - cmd.ClipRect.y)};
            if (clip.w <= 0 || clip.h <= 0) continue;
            SDL_RenderSetClipRect(renderer, &clip);
            const ImDrawVert* first = vertices + cmd.VtxOffset;
            SDL_RenderGeometryRaw(renderer, static_cast<SDL_Texture*>(cmd.GetTexID()), &first->pos.x,
                                  int(sizeof(ImDrawVert)), reinterpret_cast<const SDL_Color*>(&first->col),
                                  int(sizeof(ImDrawVert)), &first->uv.x, int(sizeof(ImDrawVert)),
                                  list->VtxBuffer.Size - int(cmd.VtxOffset), indices + cmd.IdxOffset,
                                  int(cmd.ElemCount), int(sizeof(ImDrawIdx)));
        }
    }
    SDL_RenderSetClipRect(renderer, nullptr);
}

// Input events that ImGui reads; window events of other windows are not its business.
bool IsInputEvent(uint32_t type) {
    switch (type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_WINDOWEVENT:
        return true;
    default:
        return false;
    }
}

// The number of characters of UTF-8 text (bytes that start one).
int CodePoints(const char* text) {
    int count = 0;
    for (const char* p = text; *p != '\0'; ++p) count += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    return count;
}

// Frames after a mouse button message in which its place is known for sure.
constexpr int kClickFrames = 3;

}  // namespace

struct DialogSurface::Pending {
    std::deque<SDL_Event> buttons;  // button events not yet handed to ImGui, oldest first
};

DialogSurface::DialogSurface() : pending_(std::make_unique<Pending>()) {}

bool DialogSurface::HasPendingInput() const { return !pending_->buttons.empty(); }

std::unique_ptr<DialogSurface> DialogSurface::Create(WindowHandle window, const std::string& fontFile,
                                                     float fontPixels) {
    SDL_Window* sdl = SdlWindowOf(window);
    if (sdl == nullptr) throw Error("Cannot draw the dialog: no window");
    std::unique_ptr<DialogSurface> surface(new DialogSurface());
    surface->window_ = window;
    surface->renderer_ = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
    if (surface->renderer_ == nullptr) throw Error(std::string("Cannot draw the dialog: ") + SDL_GetError());
    ImGuiContext* previous = ImGui::GetCurrentContext();
    surface->context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(surface->context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the dialog's layout is fixed: nothing to remember
    io.LogFilename = nullptr;
    // The cursor belongs to the program (hidden in full screen), not to the dialog.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    if (!fontFile.empty()) io.Fonts->AddFontFromFileTTF(fontFile.c_str(), fontPixels);
    ImGui_ImplSDL2_InitForSDLRenderer(sdl);
    surface->CreateFontTexture();
    ImGui::SetCurrentContext(previous != nullptr ? previous : surface->context_);
    return surface;
}

void DialogSurface::CreateFontTexture() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    SDL_Texture* texture =
        SDL_CreateTexture(Renderer(renderer_), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture == nullptr) throw Error(std::string("Cannot draw the dialog: ") + SDL_GetError());
    SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    io.Fonts->SetTexID(texture);
    fontTexture_ = texture;
}

DialogSurface::~DialogSurface() {
    if (context_ != nullptr) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(context_);
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous != context_ ? previous : nullptr);
    }
    if (fontTexture_ != nullptr) SDL_DestroyTexture(static_cast<SDL_Texture*>(fontTexture_));
    // The renderer goes with its window when the window went first.
    if (renderer_ != nullptr && SdlWindowOf(window_) != nullptr) SDL_DestroyRenderer(Renderer(renderer_));
}

void DialogSurface::MakeCurrent() const { ImGui::SetCurrentContext(context_); }

bool DialogSurface::HandleMessage(const Message& msg) {
    if (msg.hwnd != window_ || msg.native == nullptr) return false;
    const SDL_Event& event = *static_cast<const SDL_Event*>(msg.native);
    if (!IsInputEvent(event.type)) return false;
    // Typed text becomes one message per character: ImGui hears the text once.
    if (event.type == SDL_TEXTINPUT) {
        if (skipChars_ > 0) {
            --skipChars_;
            return true;
        }
        skipChars_ = CodePoints(event.text.text) - 1;
    }
    if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK) {
        mouseX_ = int16_t(LoWord(msg.lParam));
        mouseY_ = int16_t(HiWord(msg.lParam));
    }
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        // ImGui sees a button's state once a frame: a press and its release
        // that come between two frames (a quick click on a busy machine)
        // would be lost, two quick clicks would merge into a drag. Each goes
        // to its own frame.
        pending_->buttons.push_back(event);
        return true;
    }
    MakeCurrent();
    ImGui_ImplSDL2_ProcessEvent(&event);
    return true;
}

void DialogSurface::NewFrame() {
    MakeCurrent();
    std::optional<ImVec2> buttonAt;
    if (!pending_->buttons.empty()) {
        SDL_Event button = pending_->buttons.front();
        pending_->buttons.pop_front();
        ImGui_ImplSDL2_ProcessEvent(&button);
        buttonAt = ImVec2(float(button.button.x), float(button.button.y));
        clickFrames_ = kClickFrames;
    }
    ImGui_ImplSDL2_NewFrame();
    // The back end asks SDL where the pointer is now; a button is pressed or
    // released where it happened. And SDL forgets the pointer for a moment
    // while the grab of a pressed button starts or ends: the last place the
    // window heard of stands in then.
    ImGuiIO& io = ImGui::GetIO();
    if (buttonAt) {
        io.MousePos = *buttonAt;
    } else if (clickFrames_ > 0) {
        --clickFrames_;
        if (!ImGui::IsMousePosValid()) io.MousePos = ImVec2(float(mouseX_), float(mouseY_));
    }
    ImGui::NewFrame();
}

void DialogSurface::Present() {
    MakeCurrent();
    ImGui::Render();
    SDL_Renderer* renderer = Renderer(renderer_);
    const ImVec4& background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    SDL_SetRenderDrawColor(renderer, Uint8(background.x * 255), Uint8(background.y * 255), Uint8(background.z * 255),
                           255);
    SDL_RenderClear(renderer);
    PaintDrawData(renderer, ImGui::GetDrawData());
    SDL_RenderPresent(renderer);
}

}  // namespace calidor::platform
