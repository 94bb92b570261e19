// The event SDK's hot paths.
//   BM_EnqueueAtTheCap: one event made and handed to the synchronous buffer
//     while it holds 5,000 events (its cap, so each event also drops the
//     oldest), against a bare append of an encrypted line with its sync to a
//     file on the same disk, timed in turns in the same run; "ratio" = the
//     event's thread CPU time / the bare append's (the wall ratio beside it).
//     Aim: at most 2.
//   BM_TrackEventLine: stamping an event (session, device, configuration and
//     payload additions), writing its JSON line, encrypting it and appending it
//     to the buffer's list; "ratio" = its time / a bare AES-128-CBC encryption
//     of the same line through OpenSSL.
//   BM_IdleWorker: the async buffer's worker thread with nothing to do, while
//     the main thread sleeps; "cpu_ms_per_s" is the process's CPU time per
//     second of wall time (it must be near zero: the worker waits, never polls).
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include "bench/Aim.h"
#include <openssl/evp.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/analytics/sdk/Buffer.h"
#include "framework/analytics/sdk/DictionaryFile.h"
#include "framework/analytics/sdk/Event.h"
#include "framework/analytics/sdk/SdkSettings.h"
#include "framework/core/crypto/LineFiles.h"
#include "framework/core/logger/TGLogger.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Settings.h"

using namespace TGAnalytics::SDK;
using Clock = std::chrono::steady_clock;

namespace {

struct Setup {
  Setup() {
    char pattern[] = "/tmp/sowmere-sdk-bench-XXXXXX";
    dir = mkdtemp(pattern);
    Platform::Device::SetDataPath(dir);
    Platform::Resources::SetRoot(std::string(SOWMERE_SOURCE_DIR) + "/assets");
    Platform::Settings::Reload();
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

TAConfig Config() {
  TAConfig config(true);
  config.SetApplicationId("sowmerea").SetUserId("0123456789abcdef0123456789abcdef").SetMode(Mode::PROD);
  config.AddToPayload("game_index", [] { return std::string("3"); });
  config.AddToPayload("test_key", [] { return std::string("t-1"); });
  return config;
}

const TextMap kParameters{{"control", "play"}, {"screen", "hud"}, {"level", "12"}, {"gold", "1520"}};

double BareEncryptSeconds(const std::string& line, int rounds) {
  const auto key = Crypter::fromHexString("7a921f66960ced9060088435da29b7b6");
  const auto iv = Crypter::fromHexString("17d26f11c1b23d1209fdf80fd62a6e76");
  std::string out(line.size() + 32, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    int n = 0, tail = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv.data());
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_TrackEventLine(benchmark::State& state) {
  Setup setup;
  Platform::Engine::Reset();
  auto store = std::make_shared<DictionaryFile>("tarvell_analytics_store", "", "");
  Session session(store);
  const TAConfig config = Config();
  const Crypter crypter = SdkSettings::MakeCrypter();
  std::deque<std::string> buffer;
  std::string sample;
  int64_t rounds = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    auto event = EventFactory::CreateEvent(session, EventType::EVENT, kParameters, "ui", 0, config);
    buffer.push_back(crypter.encrypt(event->ToJsonText()));
    if (buffer.size() > 1000) buffer.pop_front();
    ++rounds;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sample = EventFactory::CreateEvent(session, EventType::EVENT, kParameters, "ui", 0, config)->ToJsonText();
  const int bareRounds = 20000;
  const double bare = BareEncryptSeconds(sample, bareRounds) / bareRounds;
  state.counters["ratio"] = (seconds / static_cast<double>(rounds)) / bare;
  state.counters["line_bytes"] = static_cast<double>(sample.size());
}
BENCHMARK(BM_TrackEventLine);

// The comparison: an encrypted line appended and synced, nothing else.
void BareAppend(const std::string& path, const std::string& line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
    ::fdatasync(fd);
    ::close(fd);
  }
}

void BM_EnqueueAtTheCap(benchmark::State& state) {
  Setup setup;
  Platform::Engine::Reset();
  const size_t held = SdkSettings::MaxBufferedEvents();
  auto store = std::make_shared<DictionaryFile>("tarvell_analytics_store", "", "");
  Session session(store);
  auto config = std::make_shared<TAConfig>(Config());  // no back end: the events stay
  const Crypter crypter = SdkSettings::MakeCrypter();
  {
    std::vector<std::string> lines;
    for (size_t i = 0; i < held; ++i)
      lines.push_back(EventFactory::CreateEvent(session, EventType::EVENT, kParameters, "ui", 0, *config)->ToJsonText());
    std::string error;
    if (!TarvellGames::Framework::Services::Database::EncryptedLineFile::WriteAll(
            std::filesystem::path(setup.dir) / "tarvell_analytics_buffer", lines, crypter, error))
      return state.SkipWithError(("The full buffer was not written: " + error).c_str());
  }
  auto buffer = BufferSync::Create("tarvell_analytics_buffer", config, {});
  const std::string line =
      crypter.encrypt(EventFactory::CreateEvent(session, EventType::EVENT, kParameters, "ui", 0, *config)->ToJsonText()) +
      "\n";
  const std::string barePath = setup.dir + "/bare_lines";
  Bench::Timing event, bare;
  for (auto _ : state) {
    event.Add([&] { buffer->Send(EventFactory::CreateEvent(session, EventType::EVENT, kParameters, "ui", 0, *config)); });
    bare.Add([&] { BareAppend(barePath, line); });
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["held"] = static_cast<double>(buffer->queuedCount());
  state.counters["event_us"] = event.cpu / n * 1e6;
  state.counters["bare_us"] = bare.cpu / n * 1e6;
  Bench::ReportAim(state, "one event at the cap / bare encrypted append with its sync", event, bare,
                   Bench::Aim::AtMost, 2.0);
}
BENCHMARK(BM_EnqueueAtTheCap)->Iterations(2000)->Unit(benchmark::kMicrosecond);

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_IdleWorker(benchmark::State& state) {
  Setup setup;
  Platform::Engine::Reset();
  auto config = std::make_shared<TAConfig>(Config());
  auto buffer = BufferAsync::Create("tarvell_analytics_buffer", config, {});
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double cpuStart = ProcessCpuSeconds();
    const auto wallStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cpu += ProcessCpuSeconds() - cpuStart;
    wall += std::chrono::duration<double>(Clock::now() - wallStart).count();
  }
  buffer->DestroyBuffer();
  state.counters["cpu_ms_per_s"] = cpu * 1000.0 / wall;
}
BENCHMARK(BM_IdleWorker)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
