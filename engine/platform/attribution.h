// The attribution SDK the game sends its analytics events to.
//
// No attribution service is reachable from the desktop, so FileAttributionSdk appends each
// event as one JSON line to events.jsonl in the data directory:
//   {"time":"2026-11-01T12:00:00.123Z","name":"Playtime","parameters":{"minutes":"1"}}
// Each line goes out in one append-mode write; a torn last line (a crash or a full disk
// mid-write) is closed off before the next event, so one bad line never swallows a good one.
// A failed write costs one stderr line and the game goes on. MemoryAttributionSdk keeps
// events in memory for tests. The developer key is held for the SDK and never written
// anywhere or logged; no device identifier is collected.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene.h"

namespace bf {

// Parameter names to text values, in the order given (a repeated name: the last one counts).
using AttributionParams = std::vector<std::pair<std::string, std::string>>;

// "<dataDir>/events.jsonl"
std::string AttributionEventsPath(const std::string& dataDir);

// Registers "attribution.dev_key" (a secret); call before Settings::Load.
void RegisterAttributionSettings();

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;

  void SetDevKey(const std::string& key) { devKey_ = key; }
  void SetAppId(const std::string& appId) { appId_ = appId; }
  // Launches closer together than this count as one session.
  void SetMinTimeBetweenSessions(int seconds) { minSessionSeconds_ = seconds; }
  // Starts the SDK; callbackObject names the scene object that receives its answers.
  void Start(const std::string& devKey, const std::string& callbackObject);

  bool started() const { return started_; }
  bool hasDevKey() const { return !devKey_.empty(); }
  const std::string& appId() const { return appId_; }
  int minTimeBetweenSessions() const { return minSessionSeconds_; }
  const std::string& callbackObject() const { return callbackObject_; }

  // Fire and forget: nothing comes back.
  virtual void SendEvent(const std::string& name, const AttributionParams& params) = 0;
  void SendEvent(const std::string& name) { SendEvent(name, {}); }

 protected:
  // For tests of the key's path: whether the key given equals `key` (the key never leaves).
  bool DevKeyIs(const std::string& key) const { return devKey_ == key; }

 private:
  std::string devKey_, appId_, callbackObject_;
  int minSessionSeconds_ = 0;
  bool started_ = false;
};

// One event as a JSON line (no newline): time as UTC with milliseconds, name, parameters.
std::string AttributionLine(std::chrono::system_clock::time_point time, const std::string& name,
                            const AttributionParams& params);

class FileAttributionSdk : public AttributionSdk {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  explicit FileAttributionSdk(std::string path, Clock clock = std::chrono::system_clock::now);
  void SendEvent(const std::string& name, const AttributionParams& params) override;
  using AttributionSdk::SendEvent;
  const std::string& path() const { return path_; }
  int failedWrites() const { return failed_; }

 private:
  std::string path_;
  Clock clock_;
  int failed_ = 0;
};

// Appends `line` and a newline to the file in one write, starting on a fresh line when the
// file's last byte is not a newline. False with error set when it could not.
bool AppendJsonLine(const std::string& path, const std::string& line, std::string& error);

class MemoryAttributionSdk : public AttributionSdk {
 public:
  struct Sent {
    std::string name;
    AttributionParams params;
  };
  // Oldest first; the oldest go once more than `limit` are kept.
  std::vector<Sent> events;
  size_t limit = 10000;

  void SendEvent(const std::string& name, const AttributionParams& params) override;
  using AttributionSdk::SendEvent;
  int Count(const std::string& name) const;
  bool DevKeyIs(const std::string& key) const { return AttributionSdk::DevKeyIs(key); }
};

// The scene's attribution SDK. Without an installed one a MemoryAttributionSdk stands in.
class AttributionService : public Service {
 public:
  explicit AttributionService(Scene&) {}
  void Install(std::unique_ptr<AttributionSdk> sdk) { sdk_ = std::move(sdk); }
  AttributionSdk& sdk();
  template <class T>
  T* As() {
    return dynamic_cast<T*>(&sdk());
  }

 private:
  std::unique_ptr<AttributionSdk> sdk_;
};

}  // namespace bf
