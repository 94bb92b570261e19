/*
 * Gives each ad test a reset engine and framework and lets it check what came out on three
 * channels: the engine console, the framework log and the analytics events. AdFixture resets the
 * framework before and after each test, so log plugins and event subscriptions do not leak from
 * one test into the next. RecordingAnalytics is not installed by the fixture; a test creates it
 * and registers it with the object under test.
 */
#pragma once
// Fixtures of the ad tests: a fresh engine and framework per test, a captured
// engine log and framework log, and an analytics service that records events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/analytics/IAnalyticsService.h"
#include "framework/core/events/EventDispatcher.h"
#include "framework/core/logger/LogFormatter.h"
#include "framework/core/logger/Plugin/TestPlugin.h"
#include "framework/core/logger/TGLogger.h"
#include "platform/core/Console.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"
#include "platform/testing/EngineFixture.h"

namespace AdTests {

namespace Fw = TarvellGames::Framework;
using Params = Fw::Services::Analytics::AnalyticsParameters;

class RecordingAnalytics : public Fw::Services::Analytics::IAnalyticsService {
 public:
  // Parameters are kept as a list of pairs, so a test can check their order as well as their
  // values.
  struct Event {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
  };
  void Awake() override {}
  void Start() override {}
  void Destroy() override {}
  std::any CreateServerRevenueEvent(const std::string&, int, const std::optional<Params>&) override { return {}; }
  void TrackRevenue(int, const std::optional<Params>&) override {}
  void TrackEvent(const std::string& name, const std::optional<Params>& data) override {
    Event e{name, {}};
    // An event sent without parameters is recorded with an empty list, so the two cases look the
    // same to a test.
    if (data)
      for (const auto& [k, v] : *data) e.parameters.emplace_back(k, v);
    events.push_back(std::move(e));
  }
  void PublishEvent(std::shared_ptr<Fw::Services::Analytics::AnalyticsImplementationEvent>) override {}
  void DestroyAnalyticsData() override {}
  bool IsReady() const override { return true; }

  std::vector<Event> events;
};

class AdFixture : public Platform::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Platform::Resources::SetRoot(Platform::Testing::AssetsDir().string());
    Platform::Settings::Reload();
    Fw::Logger::TGLogger::ResetForTests();
    // Added after the reset, so that it sits in the logger state the test will use. The filter
    // rule then lets verbose messages through to it.
    log = std::make_shared<Fw::Logger::Plugin::TestPlugin>();
    Fw::Logger::TGLogger::GetPluginContainer().AddPlugin(log);
    Fw::Logger::TGLogger::SetFilterRule("*.verbose=1");
    Fw::Core::EventSystem::EventDispatcher::ResetForTests();
  }
  // Undoes the setup from the inside out: the framework is reset while the engine is still up, and
  // the engine goes last.
  void TearDown() override {
    Fw::Core::EventSystem::EventDispatcher::ResetForTests();
    Fw::Logger::TGLogger::ResetForTests();
    EngineFixture::TearDown();
  }
  // The framework log's messages, in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& e : log->stack()) out.push_back(e->message());
    return out;
  }
  bool Logged(const std::string& text) const {
    for (const auto& m : Messages())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  // Counts messages and not occurrences: a message that contains the text twice adds one.
  int CountLogged(const std::string& text) const {
    int n = 0;
    for (const auto& m : Messages())
      if (m.find(text) != std::string::npos) ++n;
    return n;
  }

  // Created with the fixture, before SetUp runs, so it may already hold lines when the test body
  // starts; clear it before comparing the whole log.
  Platform::ConsoleCapture console;
  std::shared_ptr<Fw::Logger::Plugin::TestPlugin> log;
};

}  // namespace AdTests
