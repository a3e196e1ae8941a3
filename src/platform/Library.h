// Run-time loading of a shared library by name: load, resolve an exported
// symbol, free. The OpenGL layer resolves its whole entry-point table this way.
#pragma once

#include <string>
#include <utility>

namespace calidor::platform {

class Library {
public:
    Library() = default;
    ~Library() { Free(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    Library(Library&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)),
          name_(std::move(other.name_)),
          error_(std::move(other.error_)) {}
    Library& operator=(Library&& other) noexcept {
        if (this != &other) {
            Free();
            handle_ = std::exchange(other.handle_, nullptr);
            name_ = std::move(other.name_);
            error_ = std::move(other.error_);
        }
        return *this;
    }

    // Loads the library by file name (searched the system's usual way), first
    // freeing any library held. False when it cannot be loaded; LastError()
    // then says why. A resident library stays mapped after Free(): the OpenGL
    // libraries register callbacks with the display connection, so their code
    // must outlive our use of them.
    bool Load(const std::string& name, bool resident = false);
    // Drops the library; harmless when none is loaded.
    void Free();
    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Name() const { return name_; }
    const std::string& LastError() const { return error_; }

    // The address of the exported symbol, or nullptr when the library does
    // not export it (or nothing is loaded).
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    std::string name_;
    std::string error_;
};

}  // namespace calidor::platform
