/*
 * Converts WAV bytes to interleaved stereo floats and back. ParseWav checks the RIFF header, then
 * walks the chunks in order: a "fmt " chunk is validated by ReadFormat, and the first "data" chunk
 * after it is decoded frame by frame through Sample and ends the parse. ReadWavFile loads a
 * size-limited file and parses it; WriteWavFile builds a 44-byte 16-bit stereo PCM header plus
 * samples and writes it atomically.
 */
#include "recorder/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plat/file_util.h"

namespace recorder {
namespace {

// RIFF header and the "fmt " chunk fields we read.
constexpr size_t kRiffHeaderSize = 12;   // "RIFF", size, "WAVE"
constexpr size_t kChunkHeaderSize = 8;   // id, size
constexpr size_t kFmtMinSize = 16;
// Offsets within the fmt body: format tag, channel count, sample rate, then bits per sample after
// the byte rate and block alignment.
constexpr size_t kFmtOffsetFormat = 0;
constexpr size_t kFmtOffsetChannels = 2;
constexpr size_t kFmtOffsetRate = 4;
constexpr size_t kFmtOffsetBits = 14;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// In an extensible fmt body the sub-format GUID starts here, and its first two bytes are the
// ordinary format code.
constexpr size_t kFmtOffsetSubFormat = 24;  // extensible: the real format code
constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 192000;

uint16_t U16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t U32(const uint8_t* at) {
  return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
}

float Sample(const uint8_t* at, uint16_t format, uint16_t bits) {
  if (format == kFormatFloat) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
  }
  switch (bits) {
    // 8-bit WAV samples are unsigned around 128: byte 0 gives -1 and 255 gives about 0.992.
    case 8: return (at[0] - 128) / 128.0f;
    case 16: return static_cast<int16_t>(U16(at)) / 32768.0f;
    case 24: {
      uint32_t raw = uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16);
      // The shift pair copies bit 23 into the top byte: bytes FF FF FF become -1.
      int32_t value = static_cast<int32_t>(raw << 8) >> 8;  // sign-extend
      return value / 8388608.0f;
    }
    default: return static_cast<int32_t>(U32(at)) / 2147483648.0f;
  }
}

struct Format {
  uint16_t code = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
};

bool ReadFormat(const uint8_t* body, size_t size, Format* format, std::string* error) {
  if (size < kFmtMinSize) {
    *error = "format chunk too short";
    return false;
  }
  format->code = U16(body + kFmtOffsetFormat);
  format->channels = U16(body + kFmtOffsetChannels);
  format->rate = U32(body + kFmtOffsetRate);
  format->bits = U16(body + kFmtOffsetBits);
  // Reading the sub-format needs at least 26 bytes; a shorter extensible body keeps code 0xFFFE
  // and is refused below as unknown.
  if (format->code == kFormatExtensible && size >= kFmtOffsetSubFormat + 2) {
    format->code = U16(body + kFmtOffsetSubFormat);
  }
  bool pcmBits = format->bits == 8 || format->bits == 16 || format->bits == 24 || format->bits == 32;
  bool known = (format->code == kFormatPcm && pcmBits) ||
               (format->code == kFormatFloat && format->bits == 32);
  if (!known) {
    *error = "not PCM or float audio";
    return false;
  }
  if (format->channels < 1 || format->channels > 2) {
    *error = "only mono and stereo files are read";
    return false;
  }
  if (format->rate < kMinRate || format->rate > kMaxRate) {
    *error = "sample rate out of range";
    return false;
  }
  return true;
}

}  // namespace

bool ParseWav(const std::vector<uint8_t>& bytes, WavAudio* audio, std::string* error) {
  if (bytes.size() < kRiffHeaderSize || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    *error = "not a RIFF WAVE file";
    return false;
  }
  Format format;
  bool haveFormat = false;
  size_t at = kRiffHeaderSize;
  // The first test keeps the unsigned subtraction from wrapping when padding has moved at one byte
  // past the end.
  while (at <= bytes.size() && bytes.size() - at >= kChunkHeaderSize) {
    const uint8_t* chunk = bytes.data() + at;
    size_t bodySize = U32(chunk + 4);
    size_t available = bytes.size() - at - kChunkHeaderSize;
    const uint8_t* body = chunk + kChunkHeaderSize;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // bodySize is tested first so ReadFormat never reads past the buffer; a later fmt chunk
      // overwrites an earlier one.
      if (bodySize > available || !ReadFormat(body, bodySize, &format, error)) {
        if (bodySize > available) *error = "format chunk cut short";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        *error = "data before the format chunk";
        return false;
      }
      bodySize = std::min(bodySize, available);  // a cut-off recording keeps what is there
      size_t frameBytes = size_t{format.channels} * (format.bits / 8);
      // A partial last frame is dropped: a 1001-byte stereo 16-bit body has 4-byte frames and
      // gives 250.
      size_t frames = bodySize / frameBytes;
      audio->sampleRate = format.rate;
      audio->stereo.resize(frames * 2);
      for (size_t f = 0; f < frames; ++f) {
        const uint8_t* frame = body + f * frameBytes;
        float left = Sample(frame, format.code, format.bits);
        float right = format.channels == 2 ? Sample(frame + format.bits / 8, format.code, format.bits)
                                           : left;
        audio->stereo[2 * f] = left;
        audio->stereo[2 * f + 1] = right;
      }
      // Only the first data chunk is decoded; chunks after it are not looked at. An empty body
      // still succeeds with no samples.
      return true;
    }
    // A chunk claiming more than remains ends the walk, and the error then says which chunk was
    // never found.
    if (bodySize > available) break;
    at += kChunkHeaderSize + bodySize + (bodySize & 1);  // chunks are padded to even sizes
  }
  *error = haveFormat ? "no data chunk" : "no format chunk";
  return false;
}

bool ReadWavFile(const std::string& path, WavAudio* audio, std::string* error) {
  std::optional<std::string> content = plat::ReadWholeFile(path, kMaxWavBytes);
  if (!content) {
    *error = "cannot read the file (missing, unreadable or too large)";
    return false;
  }
  std::vector<uint8_t> bytes(content->begin(), content->end());
  return ParseWav(bytes, audio, error);
}

bool WriteWavFile(const std::string& path, const WavAudio& audio) {
  const uint32_t dataBytes = static_cast<uint32_t>(audio.Frames() * 4);
  std::string out;
  auto put32 = [&out](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i))); };
  auto put16 = [&out](uint16_t v) { out.push_back(static_cast<char>(v)); out.push_back(static_cast<char>(v >> 8)); };
  out += "RIFF";
  // The RIFF size counts everything after its own eight bytes: 36 header bytes plus the samples.
  put32(36 + dataBytes);
  out += "WAVEfmt ";
  put32(16);
  put16(kFormatPcm);
  put16(2);
  put32(audio.sampleRate);
  // Byte rate and block alignment for two 16-bit channels: 44100 Hz gives 176400 bytes per second.
  put32(audio.sampleRate * 4);
  put16(4);
  put16(16);
  out += "data";
  put32(dataBytes);
  for (float sample : audio.stereo) {
    // Clamped to -1..1 and scaled by 32767, so -1 gives -32767 and 1 gives 32767.
    long value = std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
    put16(static_cast<uint16_t>(static_cast<int16_t>(value)));
  }
  return plat::WriteFileAtomic(path, out);
}

}  // namespace recorder
