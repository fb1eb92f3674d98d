// clap.state: the parameter values, and the second A/B compare setting when
// there is one, as one chunk in the host's project.
#include <cstdint>
#include <cstdio>

#include "trellis/IByteChunk.h"
#include "trellis/clap/IClapPlugin.h"

namespace trellis {

namespace {

bool WriteWholeChunk(const clap_ostream* stream, const IByteChunk& chunk) {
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

// False for a read error or an empty stream.
bool ReadWholeStream(const clap_istream* stream, IByteChunk& chunk) {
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
  return n == 0 && chunk.Size() > 0;
}

}  // namespace

bool IClapPlugin::stateSave(const clap_ostream* stream) noexcept { return SaveStateTo(stream, false); }

bool IClapPlugin::stateLoad(const clap_istream* stream) noexcept { return LoadStateFrom(stream, false); }

bool IClapPlugin::SaveStateTo(const clap_ostream* stream, bool oneSetting) {
  if (!stream || !stream->write) return false;
  IByteChunk chunk;
  if (!(oneSetting ? SerializeParams(chunk) : SerializeState(chunk))) return false;
  return WriteWholeChunk(stream, chunk);
}

bool IClapPlugin::LoadStateFrom(const clap_istream* stream, bool oneSetting) {
  if (!stream || !stream->read) return false;
  IByteChunk chunk;
  if (!ReadWholeStream(stream, chunk)) return false;

  // The values are checked whole before any is applied, so a refused load
  // leaves every parameter as it was. A whole state reads to its end (a
  // damaged compare section is dropped, the values still load); one setting
  // (a preset) goes to the live compare slot and ignores a compare section
  // after it, but not bytes that are none.
  const int64_t valuesBytes = static_cast<int64_t>(NParams()) * 8;
  bool wellFormed = chunk.Size() >= valuesBytes;
  if (wellFormed && oneSetting && chunk.Size() > valuesBytes) {
    CompareSlots::Section ignored;
    const char* refusal = nullptr;
    wellFormed = CompareSlots::ReadSection(chunk, static_cast<int>(valuesBytes), NParams(), ignored, refusal) !=
                 CompareSlots::EReadResult::kNotASection;
  }
  int pos = -1;
  if (wellFormed) pos = oneSetting ? UnserializeParams(chunk, 0) : UnserializeState(chunk, 0);
  if (pos < 0 || (!oneSetting && pos != chunk.Size())) {
    char message[160];
    std::snprintf(message, sizeof(message),
                  "Vantor: refused a saved state of %lld bytes (%lld finite values expected, then an optional "
                  "compare section)",
                  static_cast<long long>(chunk.Size()), static_cast<long long>(valuesBytes));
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

void IClapPlugin::OnCompareSectionRefused(const char* reason) {
  char message[200];
  std::snprintf(message, sizeof(message), "Vantor: loaded the saved values without their A/B compare slot: %s",
                reason ? reason : "unreadable");
  log(CLAP_LOG_WARNING, message);
}

}  // namespace trellis
