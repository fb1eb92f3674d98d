// clap.state: the parameter values as one chunk in the host's project.
#include <cstdint>
#include <cstdio>

#include "trellis/IByteChunk.h"
#include "trellis/clap/IClapPlugin.h"

namespace trellis {

bool IClapPlugin::stateSave(const clap_ostream* stream) noexcept {
  if (!stream || !stream->write) return false;
  IByteChunk chunk;
  if (!SerializeState(chunk)) return false;
  const auto* data = chunk.GetData();
  const int64_t size = chunk.Size();
  int64_t written = 0;
  // Hosts may accept a stream in pieces: keep writing until all is taken.
  while (written < size) {
    const int64_t n = stream->write(stream, data + written, static_cast<uint64_t>(size - written));
    if (n < 1 || n > size - written) return false;
    written += n;
  }
  return true;
}

bool IClapPlugin::stateLoad(const clap_istream* stream) noexcept {
  if (!stream || !stream->read) return false;
  IByteChunk chunk;
  uint8_t buffer[256];
  int64_t n = 0;
  // A host sending more than any valid state holds is cut short: there is no
  // reason to buffer an unbounded stream.
  constexpr int64_t kMaxStateBytes = 1 << 20;
  while ((n = stream->read(stream, buffer, sizeof(buffer))) > 0) {
    if (n > static_cast<int64_t>(sizeof(buffer))) return false;
    chunk.PutBytes(buffer, static_cast<int>(n));
    if (chunk.Size() > kMaxStateBytes) return false;
  }
  if (n != 0 || chunk.Size() == 0) return false;

  // The whole stream is checked before anything is applied, so a failed load
  // leaves every parameter as it was.
  const int64_t expected = static_cast<int64_t>(NParams()) * 8;
  const int pos = chunk.Size() == expected ? UnserializeState(chunk, 0) : -1;
  if (pos < 0 || pos != chunk.Size()) {
    char message[128];
    std::snprintf(message, sizeof(message), "Vantor: refused a saved state of %lld bytes (%lld expected, all finite)",
                  static_cast<long long>(chunk.Size()), static_cast<long long>(expected));
    log(CLAP_LOG_WARNING, message);
    return false;
  }
  // A loaded state starts without modulation.
  ClearModulation();
  OnRestoreState();
  OnHostStateLoaded();
  RequestParamsRescan();
  return true;
}

}  // namespace trellis
