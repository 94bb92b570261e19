// The event SDK's hot paths.
//   BM_TrackEventLine: stamping an event (session, device, configuration and
//     payload additions), writing its JSON line, encrypting it and appending it
//     to the buffer's list; "ratio" = its time / a bare AES-128-CBC encryption
//     of the same line through OpenSSL.
//   BM_IdleWorker: the async buffer's worker thread with nothing to do, while
//     the main thread sleeps; "cpu_ms_per_s" is the process's CPU time per
//     second of wall time (it must be near zero: the worker waits, never polls).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "framework/analytics/sdk/Buffer.h"
#include "framework/analytics/sdk/DictionaryFile.h"
#include "framework/analytics/sdk/Event.h"
#include "framework/analytics/sdk/SdkSettings.h"
#include "framework/core/logger/TGLogger.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Resources.h"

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
