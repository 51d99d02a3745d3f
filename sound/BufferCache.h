#pragma once
// Idle output buffers of positional sounds, kept per file name for a time to live so that
// repeated sounds (footsteps, blows) reuse a buffer instead of making a new one. Given-back
// buffers are handed out oldest first; each ages by the time passed to Update and is
// released when its time runs out. A miss makes a new buffer from the file's wave data.
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

class CAudioBuffer;
class CAudioSource;

namespace NSound {

class BufferCache {
 public:
  explicit BufferCache(float timeToLiveMs);
  // Ages every idle buffer by the time to live (releasing them all), then frees the map.
  ~BufferCache();
  BufferCache(const BufferCache&) = delete;
  BufferCache& operator=(const BufferCache&) = delete;

  // An idle buffer of the file (its source placed again), or a new one.
  void Get(const std::string& name, std::shared_ptr<CAudioBuffer>& buffer, std::unique_ptr<CAudioSource>& source);
  // Gives a buffer back (its source heard unplaced from now on; it is not stopped).
  void Put(const std::string& name, std::shared_ptr<CAudioBuffer> buffer, std::unique_ptr<CAudioSource> source);
  void Update(float elapsedMs);
  // Reads the file's wave data into a new buffer and a source over it. A missing file,
  // a malformed one or a format the output cannot play raises an error naming the file.
  void CreateBuffer(const std::string& name, std::shared_ptr<CAudioBuffer>& buffer,
                    std::unique_ptr<CAudioSource>& source);

  std::size_t GetIdleCount() const;
  std::size_t GetIdleCount(const std::string& name) const;
  // Buffers made so far (misses).
  std::size_t GetCreatedCount() const { return m_nCreated; }
  float GetTimeToLive() const { return m_fTimeToLive; }

 private:
  struct ST_IDLE_BUFFER {
    std::shared_ptr<CAudioBuffer> buffer;
    std::unique_ptr<CAudioSource> source;
    float timeLeft = 0.0f;
  };

  std::unordered_map<std::string, std::list<ST_IDLE_BUFFER>> m_Entries;
  float m_fTimeToLive;
  std::size_t m_nCreated = 0;
};

}  // namespace NSound
