#pragma once

// The requisition tests run on both backends through one fixture parameterised by
// reqtest::Backend; the instances are named .../Embedded and .../Server.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "tests/requisitions/DemoSession.h"

namespace reqtest {

inline std::string backendTestName(const ::testing::TestParamInfo<Backend>& info) {
    return backendName(info.param);
}

// Shown in gtest's messages in place of the enum's bytes.
inline void PrintTo(Backend backend, std::ostream* out) { *out << backendName(backend); }

inline auto bothBackends() { return ::testing::Values(Backend::Embedded, Backend::Server); }

// The demo databases the tests of a fixture share, one per backend, made when a test first asks
// (a suite's set-up cannot know the parameter).
class SharedDemos {
  public:
    explicit SharedDemos(std::string prefix) : prefix_(std::move(prefix)) {}
    // `prepare` runs once on a demo just made.
    DemoDatabase& of(Backend backend, const std::function<void(DemoDatabase&)>& prepare = {}) {
        auto& demo = demos_[static_cast<std::size_t>(backend)];
        if (!demo) {
            demo = std::make_unique<DemoDatabase>(backend, prefix_);
            if (prepare) prepare(*demo);
        }
        return *demo;
    }
    void reset() { demos_ = {}; }

  private:
    std::string prefix_;
    std::array<std::unique_ptr<DemoDatabase>, 2> demos_;
};

}  // namespace reqtest
