// The keyboard's effects (modes 1-45): the key-matrix effects, the propagation planes, the two
// scripted shows and the audio visualiser, with their animation state. Each step computes one
// frame into the keyboard's LED array (one entry per key index) from the state, the parameters
// and the random source; none allocates or blocks.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "lighting/effects.h"
#include "lighting/keyboard_tables.h"
#include "lighting/led.h"

namespace lighting {

inline constexpr int kAudioBands = 25;
inline constexpr int kAudioLevels = 6;
// The ripple total at which a loud enough stretch of sound starts a ripple at key 51.
inline constexpr int32_t kRippleTrigger = 71;
inline constexpr uint8_t kRippleKey = 51;

// The audio-lighting colours of the profile the visualiser paints with.
struct AudioStyleParams {
  uint8_t audioMode = 0;
  Rgb background;
  Rgb foreground;
  uint8_t sevenColor = 0;  // wheel colours instead of the foreground colour
  bool operator==(const AudioStyleParams&) const = default;
};

// Four planes of one byte per key-matrix column (bit r = row r): A spreads up-left, B up-right,
// C down-right, D down-left.
enum Plane : uint8_t { kPlaneA, kPlaneB, kPlaneC, kPlaneD, kPlaneCount };
using Planes = std::array<std::array<uint8_t, kMatrixColumns>, kPlaneCount>;

struct KeyboardState {
  std::array<uint8_t, kKeyEffectCount> wheel{};    // per-key wheel index
  std::array<uint8_t, kKeyEffectCount> trigger{};  // 0 idle, 1 rising, 2 falling
  std::array<uint8_t, kKeyEffectCount> counter{};  // per-key pulse index (modes 18, 20)
  uint8_t phase2 = 0;
  uint8_t runs = 0;      // run counter of the rising ripples
  uint8_t cursor = 0;    // snake position 0..170
  Planes planes{};
  // Scripted shows.
  uint8_t stage = 0;
  uint8_t position = 0;
  uint8_t fill = 0;
  // Audio: bands and levels as last delivered, the ball columns' busy flags.
  std::array<int32_t, kAudioBands> bands{};
  std::array<int32_t, kAudioLevels> levels{};
  std::array<uint8_t, kMatrixColumns> busy{};
  AudioStyleParams audio;
};

using Random = std::minstd_rand;

// Everything a keyboard step reads and moves.
struct KeyboardContext {
  EffectState& base;
  KeyboardState& kb;
  const Params& params;
  Random& random;
  uint32_t nowMs = 0;
};

// Whether `mode` is one of the keyboard's own effects (run by RunKeyboardEffect).
bool IsKeyboardMode(uint8_t mode);
// Modes whose frame depends only on the parameters and the last delivered values.
bool IsStillKeyboardMode(uint8_t mode);
// Runs the effect of the keyboard mode once.
void RunKeyboardEffect(KeyboardContext& ctx, LedSpan leds);
// The mode-change initialisation: resets the key effects and lays the mode's start pattern.
void KeyboardModeChange(EffectState& base, KeyboardState& kb, uint8_t mode);

// Key presses as lighting triggers: a key going down starts rising (modes 8, 10) or seeds a
// ripple (modes 9, 16, 44); going up it starts falling.
void KeyboardKeyEvent(KeyboardContext& ctx, int key, bool down);

// The propagation planes.
void SeedPlanes(KeyboardState& kb, int key, int flag);
void LightFromPlanes(KeyboardContext& ctx);
void PropagatePlanes(Planes& planes);
void SweepPlanes(Planes& planes);

// The audio ripple trigger of audio mode 2: adds the loudness of one delivery of bands to the
// running total; true when the total reached the trigger (it then restarts at 0).
bool AudioRippleStep(int32_t& total, const std::array<int32_t, kAudioBands>& bands);

// Where key `key` sits in the matrix; false for keys that have no cell.
bool CellOf(int key, int& column, int& row);

}  // namespace lighting
