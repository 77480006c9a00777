// Every test program starts the engine's modules once, as the program itself does.
#include <gtest/gtest.h>

#include "frontend/startup.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { velmorant::initializeModules(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
