// A scene host without a window or a settings store, for fuzzers and
// benchmarks: a rendering context of its own that is never activated (GL
// calls do nothing), no viewport, reads that give their defaults and writes
// that keep nothing.
#pragma once

#include "gl/CustomOpenGL.h"
#include "scene/SceneHost.h"

#include <string>

namespace calidor::test {

class StandaloneSceneHost : public ISceneHost {
public:
    TCustomOpenGL* Context() const override { return &context_; }
    TDefViewport* DefaultViewport() const override { return nullptr; }
    std::string ReadOptionString(const std::string&, const std::string& d) override { return d; }
    bool ReadOptionBool(const std::string&, bool d) override { return d; }
    int32_t ReadOptionInteger(const std::string&, int32_t d) override { return d; }
    void WriteOptionString(const std::string&, const std::string&) override {}
    void WriteOptionBool(const std::string&, bool) override {}
    void WriteOptionInteger(const std::string&, int32_t) override {}

private:
    mutable TCustomOpenGL context_;
};

}  // namespace calidor::test
