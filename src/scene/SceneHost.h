// What the scene needs from the application that hosts it: the rendering
// context, the default viewport and the settings store. The screen-saver
// application implements it; tests use a fake.
#pragma once

#include <cstdint>
#include <string>

namespace calidor {

class TCustomOpenGL;
class TDefViewport;

class ISceneHost {
public:
    virtual ~ISceneHost() = default;

    // The rendering context (its lights, materials, switches); null before
    // the application made one.
    virtual TCustomOpenGL* Context() const = 0;
    // The default viewport, through which objects load selection names.
    virtual TDefViewport* DefaultViewport() const = 0;

    // The settings store: string values under the application's key.
    virtual std::string ReadOptionString(const std::string& name, const std::string& defaultValue) = 0;
    virtual bool ReadOptionBool(const std::string& name, bool defaultValue) = 0;
    virtual int32_t ReadOptionInteger(const std::string& name, int32_t defaultValue) = 0;
    virtual void WriteOptionString(const std::string& name, const std::string& value) = 0;
    virtual void WriteOptionBool(const std::string& name, bool value) = 0;
    virtual void WriteOptionInteger(const std::string& name, int32_t value) = 0;
    // A stored value that could not be used, and what is used instead.
    virtual void LogIgnoredOption(const std::string& /*name*/, const std::string& /*stored*/,
                                  const std::string& /*used*/) {}
};

}  // namespace calidor
