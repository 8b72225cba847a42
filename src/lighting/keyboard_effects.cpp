/*
 * Each call computes one frame of a keyboard lighting mode into the LED span; RunKeyboardEffect
 * picks the effect by mode number. KeyboardModeChange must run when the mode changes, because it
 * zeroes and then seeds the per-mode state that the effects step. Many modes keep one intensity
 * per key in the shared EffectState buffer, paint each key as its colour at brightness level ×
 * intensity / 256, and fade keys with KeyFadeStep. Ripple and wipe modes store moving fronts as
 * bit planes, one byte per matrix column with one bit per row. Key events or stage logic seed
 * these planes, LightFromPlanes turns them into lit keys, and PropagatePlanes or SweepPlanes moves
 * them. The two shows and the audio visualiser run as stage machines over the stage, position and
 * fill counters.
 */
#include "lighting/keyboard_effects.h"

#include <algorithm>

namespace lighting {

namespace {

// Every wheel and wave phase below is kept under one of these limits by StepUnder or an explicit
// reset.
constexpr int kWheelLimit = static_cast<int>(kWheelTurn);  // 192
constexpr int kWaveLimit = static_cast<int>(kWaveSteps);   // 96
// Highest breathing index; ColumnBreath and the stacking show's breaths start again at 0 after it.
constexpr int kBreathLast = static_cast<int>(kBreathSteps) - 1;
// RingWave uses this fixed colour whatever the colour parameters say.
constexpr Rgb kRingWaveColor = {0, 180, 255};
// Full intensity is used for keys lit by LightKey, by bars and by the stack. The marked value is
// what the snake, the stack cursor and the ring steps write instead.
constexpr uint8_t kLit = 255;
constexpr uint8_t kMarked = 254;
constexpr int kAllPlaneRows = 0x3F;  // rows 0..5; bits 6 and 7 lie below the matrix
// Row bit 6 holds a front parked just below the matrix. LightFromPlanes masks it out, so it lights
// nothing until PropagatePlanes shifts it into row 5.
constexpr uint8_t kBelowBit = 0x40;

// Stacking show.
constexpr uint8_t kStackFull = 132;
// The stack fill drops by one row of 22 places each time the cursor reaches it, so 132 places
// empty in six rows.
constexpr uint8_t kStackRow = 22;
constexpr uint8_t kStackRingStart = 12;
constexpr uint8_t kStackBreaths = 2;
constexpr uint8_t kStackInversions = 9;
constexpr uint8_t kStackRippleRuns = 20;
// Sweep show.
constexpr uint8_t kSweepLastGroup = 19;
constexpr uint8_t kCirclingRuns = 31;
// The sweep show seeds its ripple at the seed key, waits for the watch key to go dark after
// circling, and uses the end key both to end the ripple stage and to restart the show.
constexpr uint8_t kSweepSeedKey = 52;
constexpr uint8_t kSweepWatchKey = 72;
constexpr uint8_t kSweepEndKey = 124;

// Audio.
constexpr int kHeightFull = 600;
// A band value that scales past full height gets this height instead of a negative one.
constexpr int kHeightClip = 500;
constexpr int kSpectrumFull = 2000;
constexpr int kPeakLevel = 10;
constexpr int kBallPeakLevel = 5;

// Integer scaling by factor/256, truncating. Level 200 with factor 128 gives 100; factor 255 gives
// 199, never the full level.
int Scaled(int level, int factor) { return level * factor / 256; }
// kNoKey is excluded even if it falls inside 0..169, so table holes never index the key buffers.
bool ValidKey(int key) { return key >= 0 && key < kKeyEffectCount && key != kNoKey; }

// A key past the end of a short span is dropped without writing, so every effect can run over any
// span length.
void SetKey(LedSpan leds, int key, const Led& led) {
  if (ValidKey(key) && static_cast<size_t>(key) < leds.size()) leds[key] = led;
}

// Only ForColumn and ForRow skip kNoKey cells. ForRing and ForKeyOrder pass their table entries as
// stored.
template <typename Fn>
void ForColumn(int c, Fn fn) {
  for (int r = 0; r < kMatrixRows; ++r) {
    if (kKeyMatrix[r][c] != kNoKey) fn(kKeyMatrix[r][c]);
  }
}
template <typename Fn>
void ForRow(int r, Fn fn) {
  for (int c = 0; c < kMatrixColumns; ++c) {
    if (kKeyMatrix[r][c] != kNoKey) fn(kKeyMatrix[r][c]);
  }
}
template <typename Fn>
void ForRing(int g, Fn fn) {
  for (int i = 0; i < kRings[g].count; ++i) fn(kRings[g].keys[i]);
}
template <typename Fn>
void ForKeyOrder(Fn fn) {
  for (uint8_t key : kKeyOrder) fn(key);
}
template <typename Fn>
void ForAllKeys(Fn fn) {
  for (int key = 0; key < kKeyEffectCount; ++key) fn(key);
}

// This is the base brightness that every effect scales by, read again on each call.
int Level(const KeyboardContext& ctx) { return BrightnessOf(ctx.params.brightness); }

// A colourful key uses its own wheel index in kb.wheel; otherwise every key uses the parameter
// colour.
Rgb KeyColor(const KeyboardContext& ctx, int key) {
  return ctx.params.colorful ? kColorWheel[ctx.kb.wheel[key]] : ColorOf(ctx.params);
}

// The usual paint: the key's colour at brightness[level] x intensity / 256.
void PaintFaded(KeyboardContext& ctx, LedSpan leds, int key) {
  SetKey(leds, key, Lit(KeyColor(ctx, key), Scaled(Level(ctx), ctx.base.intensity[key])));
}

// Sets the key to full intensity; later Fade calls bring it down. A fresh random wheel colour is
// drawn only when colourful, and invalid keys are ignored.
void LightKey(KeyboardContext& ctx, int key) {
  if (!ValidKey(key)) return;
  ctx.base.intensity[key] = kLit;
  if (ctx.params.colorful) ctx.kb.wheel[key] = static_cast<uint8_t>(ctx.random() % kWheelLimit);
}

void Fade(KeyboardContext& ctx, int key, int mode) { KeyFadeStep(ctx.base, key, mode); }

// Keys that are not in the matrix give column 0.
uint8_t ColumnOf(int key) {
  int c = 0, r = 0;
  return CellOf(key, c, r) ? static_cast<uint8_t>(c) : 0;
}

// ---------------------------------------------------------------------------------------------
// Modes 1-7

void ColumnWave(KeyboardContext& ctx, LedSpan leds) {
  const Params& p = ctx.params;
  const int level = Level(ctx);
  if (p.colorful) {
    // A colourful wave runs over the 192 wheel positions and a plain one over the 96 wave steps. A
    // non-zero direction steps the phase upwards.
    ctx.base.phase = StepUnder(ctx.base.phase, 1, kWheelLimit, p.direction != 0);
    for (int c = 0; c < kMatrixColumns; ++c) {
      // Each column is offset by 7 wheel positions. With phase 10, column 3 reads wheel index (10
      // + 1 + 21) % 192 = 32.
      const Led led = Lit(kColorWheel[(ctx.base.phase + 1 + 7 * c) % kWheelLimit], level);
      ForColumn(c, [&](int key) { SetKey(leds, key, led); });
    }
    return;
  }
  ctx.base.phase = StepUnder(ctx.base.phase, 1, kWaveLimit, p.direction != 0);
  for (int c = 0; c < kMatrixColumns; ++c) {
    // A plain wave keeps one colour and takes each column's brightness from kWave at the same
    // 7-step offset, modulo 96.
    const Led led = Lit(ColorOf(p), Scaled(level, kWave[(ctx.base.phase + 1 + 7 * c) % kWaveLimit]));
    ForColumn(c, [&](int key) { SetKey(leds, key, led); });
  }
}

void ColumnPulse(KeyboardContext& ctx, LedSpan leds) {
  const Params& p = ctx.params;
  const int level = Level(ctx);
  if (p.colorful) {
    ctx.base.phase = StepUnder(ctx.base.phase, 1, kWheelLimit, p.direction != 0);
    for (int c = 0; c < kMatrixColumns; ++c) {
      // Columns are 22 wheel positions apart (25 wave steps when plain), with no +1. With phase 0,
      // column 2 reads wheel 44.
      const Led led = Lit(kColorWheel[(ctx.base.phase + 22 * c) % kWheelLimit], level);
      ForColumn(c, [&](int key) { SetKey(leds, key, led); });
    }
    return;
  }
  ctx.base.phase = StepUnder(ctx.base.phase, 1, kWaveLimit, p.direction != 0);
  for (int c = 0; c < kMatrixColumns; ++c) {
    const Led led = Lit(ColorOf(p), Scaled(level, kPulse[(ctx.base.phase + 25 * c) % kWaveLimit]));
    ForColumn(c, [&](int key) { SetKey(leds, key, led); });
  }
}

void RingWave(KeyboardContext& ctx, LedSpan leds) {
  const bool up = ctx.params.direction != 0;
  // phase2 moves two wave steps per call. Leaving the range resets it to the start of the range
  // rather than wrapping by remainder: up from 94 gives 96 and then 0, and down from 1 gives -1
  // and then 95.
  int next = ctx.kb.phase2 + (up ? 2 : -2);
  if (next < 0 || next >= kWaveLimit) next = up ? 0 : kWaveLimit - 1;
  ctx.kb.phase2 = static_cast<uint8_t>(next);
  const int level = Level(ctx);
  for (int g = 0; g < kRingCount; ++g) {
    // Ring g trails ring 0 by 11 wave steps.
    const uint8_t intensity = kWave[(ctx.kb.phase2 + 11 * g) % kWaveLimit];
    ForRing(g, [&](int key) {
      // The ring level is also stored in the intensity buffer, so it stays there after a switch to
      // another mode.
      ctx.base.intensity[key] = intensity;
      SetKey(leds, key, Lit(kRingWaveColor, Scaled(level, intensity)));
    });
  }
}

void KeyOrderWave(KeyboardContext& ctx, LedSpan leds) {
  const Params& p = ctx.params;
  const int level = Level(ctx);
  // The limit follows the colourful flag. A phase left at 96 or more by a colourful run is brought
  // back in range by StepUnder.
  const int limit = p.colorful ? kWheelLimit : kWaveLimit;
  ctx.base.phase = StepUnder(ctx.base.phase, 1, limit, p.direction != 0);
  for (size_t k = 0; k < kKeyOrder.size(); ++k) {
    // Keys in kKeyOrder are 5 steps apart. With phase 3 and limit 192, the 10th key (k = 9) reads
    // index 48.
    const int index = (ctx.base.phase + 5 * static_cast<int>(k)) % limit;
    const Led led = p.colorful ? Lit(kColorWheel[index], level)
                               : Lit(ColorOf(p), Scaled(level, kWave[index]));
    SetKey(leds, kKeyOrder[k], led);
  }
}

void SteadyRings(KeyboardContext& ctx, LedSpan leds) {
  // Without colourful this is the plain steady fill.
  if (!ctx.params.colorful) return Steady(ctx.params, leds);
  for (int g = 0; g < kRingCount; ++g) {
    // Ring g gets wheel position 138 - 12g: ring 0 gets 138 and ring 3 gets 102.
    const Led led = Lit(kColorWheel[138 - 12 * g], Level(ctx));
    ForRing(g, [&](int key) { SetKey(leds, key, led); });
  }
}

void ColumnBreath(KeyboardContext& ctx, LedSpan leds) {
  // The phase counts 0..kBreathLast and restarts. Every column shares one brightness, and
  // colourful only gives each column a fixed wheel colour, 7 × column.
  ctx.base.phase = static_cast<uint8_t>(ctx.base.phase >= kBreathLast ? 0 : ctx.base.phase + 1);
  const int brightness = Scaled(Level(ctx), kBreathing[ctx.base.phase]);
  for (int c = 0; c < kMatrixColumns; ++c) {
    const Rgb color = ctx.params.colorful ? kColorWheel[7 * c] : ColorOf(ctx.params);
    ForColumn(c, [&](int key) { SetKey(leds, key, Lit(color, brightness)); });
  }
}

void ColumnRamp(KeyboardContext& ctx, LedSpan leds) {
  for (int c = 0; c < kMatrixColumns; ++c) {
    // No state is moved; each column's brightness comes from kColumnRamp, so every frame is the
    // same.
    const Led led = Lit(ColorOf(ctx.params), Scaled(Level(ctx), kColumnRamp[c]));
    ForColumn(c, [&](int key) { SetKey(leds, key, led); });
  }
}

// ---------------------------------------------------------------------------------------------
// Key-triggered and plane modes

void ReactiveKeys(KeyboardContext& ctx, LedSpan leds) {
  // trigger[key] is set by KeyboardKeyEvent: 1 while the key is held and 2 after release. 0 leaves
  // the intensity as it is.
  ForAllKeys([&](int key) {
    uint8_t& v = ctx.base.intensity[key];
    if (ctx.kb.trigger[key] == 1) {
      // A held key rises by 15 per step, reaching 255 from 0 in 17 steps and staying there.
      v = static_cast<uint8_t>(std::min(255, v + 15));
    } else if (ctx.kb.trigger[key] == 2) {
      // A released key falls by 5 per step, taking 51 steps from 255. At 0 the trigger goes back
      // to idle.
      v = static_cast<uint8_t>(std::max(0, v - 5));
      if (v == 0) ctx.kb.trigger[key] = 0;
    }
    PaintFaded(ctx, leds, key);
  });
}

void Ripples(KeyboardContext& ctx, LedSpan leds, int mode) {
  // Keys are lit from the current planes before the planes advance, so seeded cells show on the
  // first step and the next ring lights on the following one.
  LightFromPlanes(ctx);
  PropagatePlanes(ctx.kb.planes);
  ForAllKeys([&](int key) {
    Fade(ctx, key, mode);
    // Each key's wheel moves 7 per step even when not colourful; KeyColor only reads it when
    // colourful.
    ctx.kb.wheel[key] = StepUnder(ctx.kb.wheel[key], 7, kWheelLimit, true);
    PaintFaded(ctx, leds, key);
  });
}

uint8_t PlaneUnion(const Planes& planes, int column) {
  uint8_t u = 0;
  for (const auto& plane : planes) u |= plane[column];
  return u;
}

void SetInAllPlanes(Planes& planes, int column, uint8_t bit) {
  for (auto& plane : planes) plane[column] |= bit;
}

void RisingRipples(KeyboardContext& ctx, LedSpan leds) {
  constexpr int kColumn = 9;
  const uint8_t u = PlaneUnion(ctx.kb.planes, kColumn);
  // When column 9 holds exactly the row-0 bit or exactly the below-matrix bit, that lone bit is
  // copied into every plane, and each plane's shift direction carries a fresh front from it.
  if (u == 0x01 || u == kBelowBit) SetInAllPlanes(ctx.kb.planes, kColumn, u);
  // runs counts 0, 1, 2. The planes advance on the third call and then on every second call, while
  // keys fade on every call.
  if (ctx.kb.runs > 1) {
    ctx.kb.runs = 0;
    LightFromPlanes(ctx);
    PropagatePlanes(ctx.kb.planes);
  }
  ++ctx.kb.runs;
  ForAllKeys([&](int key) {
    Fade(ctx, key, 14);
    PaintFaded(ctx, leds, key);
  });
}

void CornerRipples(KeyboardContext& ctx, LedSpan leds) {
  // The same re-seeding as RisingRipples, at column 1 with row 0 and at column 22 with the
  // below-matrix bit. KeyboardModeChange seeds the first.
  if (PlaneUnion(ctx.kb.planes, 1) == 0x01) SetInAllPlanes(ctx.kb.planes, 1, 0x01);
  if (PlaneUnion(ctx.kb.planes, 22) == kBelowBit) SetInAllPlanes(ctx.kb.planes, 22, kBelowBit);
  LightFromPlanes(ctx);
  PropagatePlanes(ctx.kb.planes);
  // Only keys in kKeyOrder fade and paint here, not the whole buffer.
  ForKeyOrder([&](int key) {
    Fade(ctx, key, 22);
    PaintFaded(ctx, leds, key);
  });
}

void Wipes(KeyboardContext& ctx, LedSpan leds) {
  LightFromPlanes(ctx);
  // Planes sweep whole columns sideways instead of spreading diagonally, so the lit front is a
  // wipe.
  SweepPlanes(ctx.kb.planes);
  ForAllKeys([&](int key) {
    Fade(ctx, key, 44);
    PaintFaded(ctx, leds, key);
  });
}

// ---------------------------------------------------------------------------------------------
// Per-key pulses, sparkle, snake, rows

// Modes 15 and 20: the key's pulse index climbs by `step`; at 192 it restarts at 0 in a new colour.
void KeyPulses(KeyboardContext& ctx, LedSpan leds, std::array<uint8_t, kKeyEffectCount>& index,
               int step) {
  // The index array is the intensity buffer for mode 15 and kb.counter for mode 20. With step 2,
  // an index of 190 gives 192 and restarts at 0 with a new random wheel colour.
  ForKeyOrder([&](int key) {
    int next = index[key] + step;
    if (next >= kWheelLimit) {
      next = 0;
      ctx.kb.wheel[key] = static_cast<uint8_t>(ctx.random() % kWheelLimit);
    }
    index[key] = static_cast<uint8_t>(next);
    SetKey(leds, key, Lit(KeyColor(ctx, key), Scaled(Level(ctx), kPulse[next])));
  });
}

void Sparkle(KeyboardContext& ctx, LedSpan leds) {
  constexpr int kDraws = 6;
  for (int i = 0; i < kDraws; ++i) {
    // Six draws per step from kSparkle. Table entries equal to kNoKey waste a draw, so fewer keys
    // may light.
    const uint8_t key = kSparkle[ctx.random() % kSparkle.size()];
    if (key == kNoKey) continue;
    ctx.base.intensity[key] = kLit;
    ctx.kb.wheel[key] = static_cast<uint8_t>(ctx.random() % kWheelLimit);
  }
  ForAllKeys([&](int key) {
    Fade(ctx, key, 17);
    PaintFaded(ctx, leds, key);
  });
}

void RollingPulse(KeyboardContext& ctx, LedSpan leds) {
  ForKeyOrder([&](int key) {
    uint8_t& counter = ctx.kb.counter[key];
    // counter cycles 0..kRollSteps-1. KeyboardModeChange staggers it by 7 per key so neighbouring
    // keys sit at different points of kRoll.
    counter = static_cast<uint8_t>(counter + 1 >= static_cast<int>(kRollSteps) ? 0 : counter + 1);
    ctx.base.intensity[key] = kRoll[counter];
    // The kRoll value is faded in the same step, so the painted level is the faded one.
    Fade(ctx, key, 18);
    SetKey(leds, key, Lit(ColorOf(ctx.params), Scaled(Level(ctx), ctx.base.intensity[key])));
  });
}

void RowRamp(KeyboardContext& ctx, LedSpan leds) {
  constexpr int kSteps = 23;
  // 23 phase steps. Each row reads kRowRamp four entries after the row above, starting at phase +
  // 1; phase 22 gives rows indices 0, 4, 8 and so on.
  ctx.base.phase = StepUnder(ctx.base.phase, 1, kSteps, ctx.params.direction != 0);
  int index = (ctx.base.phase + 1) % kSteps;
  for (int r = 0; r < kMatrixRows; ++r) {
    const Led led = Lit(ColorOf(ctx.params), Scaled(Level(ctx), kRowRamp[index]));
    ForRow(r, [&](int key) { SetKey(leds, key, led); });
    index = (index + 4) % static_cast<int>(kRowRamp.size());
  }
}

void Snake(KeyboardContext& ctx, LedSpan leds) {
  uint8_t& cursor = ctx.kb.cursor;
  auto mark = [&] {
    const uint8_t key = kSnake[cursor];
    if (key != kNoKey) ctx.base.intensity[key] = kMarked;
  };
  // Forward, the cursor marks its place and advances. On reaching kSnakePositions it returns to 0
  // without marking, one idle step.
  if (ctx.params.direction != 0) {
    if (cursor < kSnakePositions) {
      mark();
      ++cursor;
    } else {
      cursor = 0;
    }
  } else if (cursor > 0) {
    if (cursor < kSnakePositions) mark();
    --cursor;
  } else {
    cursor = kSnakePositions;
  }
  ForKeyOrder([&](int key) {
    Fade(ctx, key, 13);
    PaintFaded(ctx, leds, key);
  });
}

void CustomKeys(KeyboardContext& ctx, LedSpan leds) {
  // Only brightness is written. Colour channels stay as the span already holds them.
  for (Led& led : leds) led.brightness = static_cast<uint8_t>(Level(ctx));
}

void AudioColor(KeyboardContext& ctx, LedSpan leds) {
  // Each of the first three levels is truncated to 8 bits and used as red, green and blue.
  const Rgb color = {static_cast<uint8_t>(ctx.kb.levels[0]), static_cast<uint8_t>(ctx.kb.levels[1]),
                     static_cast<uint8_t>(ctx.kb.levels[2])};
  Fill(leds, Lit(color, Level(ctx)));
}

void RowWave(KeyboardContext& ctx, LedSpan leds) {
  ctx.base.phase = StepUnder(ctx.base.phase, 1, kWheelLimit, ctx.params.direction != 0);
  for (int r = 0; r < kMatrixRows; ++r) {
    const Led led = Lit(kColorWheel[(ctx.base.phase + 1 + 7 * r) % kWheelLimit], Level(ctx));
    ForRow(r, [&](int key) { SetKey(leds, key, led); });
  }
}

void KeyWheel(KeyboardContext& ctx, LedSpan leds) {
  ForAllKeys([&](int key) {
    uint8_t& w = ctx.kb.wheel[key];
    // Each key steps its own wheel index. The default seeding of 33 × (k + 1) % 192 keeps
    // neighbouring keys apart: key 0 starts at 33 and key 5 at 6.
    w = static_cast<uint8_t>(w + 1 >= kWheelLimit ? 0 : w + 1);
    SetKey(leds, key, Lit(kColorWheel[w], Level(ctx)));
  });
}

void FixedWheel(KeyboardContext& ctx, LedSpan leds) {
  // ledMode 1-3 picks wheel 25, 70 or 95; any other value uses 174.
  uint8_t n = 174;
  switch (ctx.params.ledMode) {
    case 1: n = 25; break;
    case 2: n = 70; break;
    case 3: n = 95; break;
    default: break;
  }
  Fill(leds, Lit(kColorWheel[n], Level(ctx)));
}

// ---------------------------------------------------------------------------------------------
// Stacking show (mode 13)

void StackingShow(KeyboardContext& ctx, LedSpan leds) {
  KeyboardState& kb = ctx.kb;
  auto& intensity = ctx.base.intensity;
  // Fades use rule 13 over every key, while painting at the end covers only kKeyOrder.
  auto fadeAll = [&] { ForAllKeys([&](int key) { Fade(ctx, key, 13); }); };
  auto setStack = [&](int place, uint8_t value) {
    if (place >= 0 && place < kStackPlaces && kStack[place] != kNoKey) intensity[kStack[place]] = value;
  };
  switch (kb.stage) {
    // Stage 0: a marked cursor runs along the empty places 0..fill-1. Each time it reaches fill,
    // fill drops by one row of 22 (132, 110, … 0) and the places from fill upwards stay at full.
    case 0:
      fadeAll();
      setStack(kb.position, kMarked);
      if (++kb.position >= kb.fill) {
        kb.position = 0;
        kb.fill = static_cast<uint8_t>(kb.fill >= kStackRow ? kb.fill - kStackRow : 0);
        if (kb.fill == 0) {
          kb.position = kStackFull;
          kb.stage = 1;
        }
      }
      for (int place = kb.fill; place < kStackPlaces; ++place) setStack(place, kLit);
      break;
    // Stage 1: after the stack is full, one place per step is cleared from 131 down to 0, then the
    // ring countdown starts at 12.
    case 1:
      if (kb.position > 0) {
        setStack(--kb.position, 0);
      } else {
        kb.stage = 2;
        kb.position = kStackRingStart;
      }
      break;
    // Stage 2: the fade runs and one ring per step is marked, counting down. Rings at or above
    // kRingCount are skipped. At 0 the stage waits for kRippleKey to go dark.
    case 2:
      fadeAll();
      if (kb.position > 0) {
        --kb.position;
        if (kb.position < kRingCount) ForRing(kb.position, [&](int key) { intensity[key] = kMarked; });
      } else if (intensity[kRippleKey] == 0) {
        kb.stage = 3;
        kb.fill = 0;
        kb.position = 0;
      }
      break;
    // Stage 3: rings 0 and 1 breathe together. fill counts the breaths completed and the stage
    // ends when it passes 2, after three breaths.
    case 3: {
      const uint8_t v = kBreathing[kb.position % kBreathSteps];
      ForRing(0, [&](int key) { intensity[key] = v; });
      ForRing(1, [&](int key) { intensity[key] = v; });
      if (++kb.position > kBreathLast) {
        kb.position = 0;
        ++kb.fill;
      }
      if (kb.fill > kStackBreaths) {
        kb.stage = 4;
        kb.fill = 0;
        kb.position = 0;
      }
      break;
    }
    // Stage 4: each step inverts the intensities of rings 0 and 1. fill counts up to 10
    // inversions.
    case 4:
      ForRing(0, [&](int key) { intensity[key] = static_cast<uint8_t>(255 - intensity[key]); });
      ForRing(1, [&](int key) { intensity[key] = static_cast<uint8_t>(255 - intensity[key]); });
      if (++kb.fill > kStackInversions) {
        kb.stage = 5;
        kb.position = 0;
      }
      break;
    // Stage 5 seeds a ripple at kRippleKey. The following 21 steps propagate it before the show
    // restarts with a full fill of 132.
    case 5:
      SeedPlanes(kb, kRippleKey, 1);
      kb.stage = 6;
      kb.position = 0;
      break;
    default:
      fadeAll();
      LightFromPlanes(ctx);
      PropagatePlanes(kb.planes);
      if (++kb.position > kStackRippleRuns) {
        kb.stage = 0;
        kb.fill = kStackFull;
        kb.position = 0;
      }
      break;
  }
  // The show paints only in the parameter colour; the colourful flag is ignored here.
  ForKeyOrder([&](int key) {
    SetKey(leds, key, Lit(ColorOf(ctx.params), Scaled(Level(ctx), intensity[key])));
  });
}

// ---------------------------------------------------------------------------------------------
// Sweep show (mode 43)

void SweepShow(KeyboardContext& ctx, LedSpan leds) {
  KeyboardState& kb = ctx.kb;
  auto& intensity = ctx.base.intensity;
  switch (kb.stage) {
    case 0: {
      // The group index is clamped so position can never read past group 19.
      const SweepGroup& group = kSweepGroups[std::min<int>(kb.position, kSweepLastGroup)];
      for (int i = 0; i < group.count; ++i) LightKey(ctx, group.keys[i]);
      if (++kb.position > kSweepLastGroup) {
        kb.position = 0;
        kb.stage = 1;
      }
      break;
    }
    // Stage 1 lights 31 steps of circling pairs, cycling through the pair table, and then waits
    // for the watch key to fade out.
    case 1:
      if (kb.position < kCirclingRuns) {
        for (uint8_t key : kCirclingPairs[kb.position % kCirclingPairCount]) LightKey(ctx, key);
        ++kb.position;
      } else if (intensity[kSweepWatchKey] == 0) {
        kb.stage = 2;
        kb.position = 0;
      }
      break;
    case 2:
      SeedPlanes(kb, kSweepSeedKey, 1);
      kb.stage = 3;
      break;
    case 3:
      LightFromPlanes(ctx);
      PropagatePlanes(kb.planes);
      // The ripple stage ends on the step whose lighting first reaches the end key. Stage 4 then
      // waits for that key to go dark before restarting from group 0.
      if (intensity[kSweepEndKey] != 0) kb.stage = 4;
      break;
    default:
      if (intensity[kSweepEndKey] == 0) {
        kb.stage = 0;
        kb.position = 0;
      }
      break;
  }
  ForAllKeys([&](int key) {
    Fade(ctx, key, 43);
    PaintFaded(ctx, leds, key);
  });
}

// ---------------------------------------------------------------------------------------------
// Audio visualiser (mode 29)

int64_t Spectrum600(int32_t v) { return static_cast<int64_t>(v) * kHeightFull / kSpectrumFull; }

// Silence (v = 0) gives height 600 and v = 2000 gives 0. v = 2400 scales to 720, so h is -120,
// which becomes 500. The upper cap keeps later products such as (h + 100) × 23 inside int.
int Height(int32_t v) {
  const int64_t h = kHeightFull - Spectrum600(v);
  return h < 0 ? kHeightClip : static_cast<int>(std::min<int64_t>(h, INT32_MAX / 64));
}

// The first row of a bar rising from the bottom for band value v.
int64_t RisingFrom(int32_t v) { return ((700 - Spectrum600(v)) * kMatrixRows) / kHeightFull; }

// Sums up to count bands starting at first, stopping at the last band. The 64-bit sum divided by 3
// is clamped back into int32.
int32_t GroupValue(const std::array<int32_t, kAudioBands>& v, int first, int count) {
  int64_t sum = 0;
  for (int i = first; i < first + count && i < kAudioBands; ++i) sum += v[i];
  return static_cast<int32_t>(std::clamp<int64_t>(sum / 3, INT32_MIN, INT32_MAX));
}

// Cells outside the matrix give kNoKey, so neighbour lookups past an edge read as having no
// neighbour.
int KeyAt(int c, int r) {
  if (c < 0 || c >= kMatrixColumns || r < 0 || r >= kMatrixRows) return kNoKey;
  return kKeyMatrix[r][c];
}

// Bar styles: one key of a bar. `neighbour` is the cell towards the tip (kNoKey when none).
void BarKey(KeyboardContext& ctx, LedSpan leds, int key, int neighbour, bool lit, const Rgb& color,
            int peakLevel) {
  auto& intensity = ctx.base.intensity;
  // A key fades only when the cell towards the tip is missing or below peakLevel. A key therefore
  // holds while its neighbour is still lit, and a bar falls back from its tip.
  if (neighbour == kNoKey || intensity[neighbour] < peakLevel) Fade(ctx, key, 29);
  const int level = Level(ctx);
  if (lit) {
    intensity[key] = kLit;
    SetKey(leds, key, Lit(color, Scaled(level, kLit)));
  } else if (intensity[key] >= kPeakLevel) {
    SetKey(leds, key, Lit(color, Scaled(level, intensity[key])));
  } else {
    SetKey(leds, key, Lit(ctx.kb.audio.background, level));
  }
}

// With sevenColor, w is reduced modulo 192 here, so callers can pass offsets past the wheel.
Rgb BarColor(const KeyboardContext& ctx, int w) {
  return ctx.kb.audio.sevenColor ? kColorWheel[w % kWheelLimit] : ctx.kb.audio.foreground;
}

void RisingBars(KeyboardContext& ctx, LedSpan leds, const std::array<int32_t, kAudioBands>& v) {
  for (int c = 0; c < kMatrixColumns; ++c) {
    // With six rows, v = 0 gives row 7, so nothing lights; v = 1000 gives row 4, lighting rows 4
    // and 5; v = 2000 gives row 1, lighting rows 1 to 5.
    const int64_t from = RisingFrom(v[c]);
    const Rgb color = BarColor(ctx, ctx.base.phase + 10 * (c + 1));
    for (int r = 0; r < kMatrixRows; ++r) {
      const int key = KeyAt(c, r);
      if (key == kNoKey) continue;
      BarKey(ctx, leds, key, KeyAt(c, r - 1), r >= from, color, kPeakLevel);
    }
  }
}

void MirroredBars(KeyboardContext& ctx, LedSpan leds, const std::array<int32_t, kAudioBands>& v) {
  constexpr int kSplit = 9;
  for (int r = 0; r < kMatrixRows; ++r) {
    // The left half of each row reads a band rotated by phase2, and the right half reads band 2r +
    // 1. Height 0 gives 2 and silence gives 14.
    const int left = ((Height(v[(ctx.kb.phase2 + 3 * (r + 1)) % kAudioBands]) + 100) * 12) / 600;
    const int right = ((Height(v[2 * r + 1]) + 100) * 12) / 600;
    for (int c = 0; c < kMatrixColumns; ++c) {
      const int key = KeyAt(c, r);
      if (key == kNoKey) continue;
      const Rgb color = BarColor(ctx, ctx.base.phase + 7 * (c + 1));
      // The left bar grows leftwards from column 8 (lit from `left` up) and the right bar
      // rightwards from column 9. With right = 2, columns 9 to 19 are lit.
      if (c < kSplit) {
        BarKey(ctx, leds, key, c == 0 ? kNoKey : KeyAt(c - 1, r), c >= left, color, kPeakLevel);
      } else {
        BarKey(ctx, leds, key, c >= 21 ? kNoKey : KeyAt(c + 1, r), c - kSplit <= 12 - right, color,
               kPeakLevel);
      }
    }
  }
}

void Balls(KeyboardContext& ctx, LedSpan leds, const std::array<int32_t, kAudioBands>& v) {
  auto& intensity = ctx.base.intensity;
  for (int c = 0; c < kMatrixColumns; ++c) {
    const int bottom = KeyAt(c, kMatrixRows - 1);
    // busy marks a column whose ball is still falling. It clears once the bottom key is dark
    // (below 10) or the column has no bottom key.
    if (bottom == kNoKey || intensity[bottom] < kPeakLevel) ctx.kb.busy[c] = 0;
    const int64_t from = RisingFrom(v[(ctx.kb.phase2 + c + 1) % kAudioBands]);
    for (int r = 0; r < kMatrixRows; ++r) {
      const int key = KeyAt(c, r);
      if (key == kNoKey) continue;
      BarKey(ctx, leds, key, KeyAt(c, r - 1), false, BarColor(ctx, ctx.kb.wheel[key]), kBallPeakLevel);
      // A new ball is placed at the first present row at or below `from`. BarKey has already
      // painted this key, so the ball shows from the next step.
      if (!ctx.kb.busy[c] && r >= from) {
        intensity[key] = kLit;
        ctx.kb.busy[c] = 1;
      }
    }
  }
}

void RowBars(KeyboardContext& ctx, LedSpan leds, const std::array<int32_t, kAudioBands>& v) {
  constexpr std::array<int, kMatrixRows> kSizes = {2, 3, 3, 4, 5, 7};
  std::array<int32_t, kMatrixRows> groups{};
  // Consecutive groups of 2, 3, 3, 4, 5 and 7 bands. Row r uses group 5 - r, so the bottom row
  // gets the lowest bands.
  for (int g = 0, first = 0; g < kMatrixRows; first += kSizes[g], ++g) {
    groups[g] = GroupValue(v, first, kSizes[g]);
  }
  for (int r = 0; r < kMatrixRows; ++r) {
    // Silence (height 600) gives end = 23 - 26 = -3, so nothing lights. Height 0 gives end 20,
    // lighting columns 0 to 20.
    const int end = 23 - ((Height(groups[5 - r]) + 100) * 23) / 600;
    for (int c = 0; c < kMatrixColumns; ++c) {
      const int key = KeyAt(c, r);
      if (key == kNoKey) continue;
      BarKey(ctx, leds, key, c >= 21 ? kNoKey : KeyAt(c + 1, r), c <= end,
             BarColor(ctx, ctx.base.phase + 3 * (c + 1)), kPeakLevel);
    }
  }
}

void AlternateBars(KeyboardContext& ctx, LedSpan leds, const std::array<int32_t, kAudioBands>& v) {
  constexpr std::array<int, kMatrixRows> kSizes = {2, 2, 3, 4, 5, 5};
  for (int r = 0, first = 0; r < kMatrixRows; first += kSizes[r], ++r) {
    const int n = (Height(GroupValue(v, first, kSizes[r])) * 23) / 600;
    const bool odd = r % 2 == 1;
    int w = ctx.base.phase;
    for (int c = 0; c < kMatrixColumns; ++c) {
      const int key = KeyAt(c, r);
      if (key == kNoKey) continue;
      const int neighbour = odd ? (c >= 21 ? kNoKey : KeyAt(c + 1, r)) : (c <= 1 ? kNoKey : KeyAt(c - 1, r));
      const Rgb color = BarColor(ctx, w);
      // Even rows light from column n rightwards and odd rows from the left up to 23 - n. Height
      // 300 gives n = 11: even rows light columns 11 up and odd rows columns up to 12.
      BarKey(ctx, leds, key, neighbour, odd ? c <= 23 - n : c >= n, color, kPeakLevel);
      // The wheel moves 2 positions past each key showing at least 10, so the colours of a row
      // shift along its lit part.
      const bool tookWheel = ctx.kb.audio.sevenColor &&
                             (ctx.base.intensity[key] >= kPeakLevel);
      if (tookWheel) w = (w + 2) % kWheelLimit;
    }
  }
}

void AudioRings(KeyboardContext& ctx, LedSpan leds, const std::array<int32_t, kAudioBands>& v) {
  int64_t total = 0;
  for (int32_t band : v) total += Height(band);
  // The mean height mapped onto 0..20: silence gives 20 and full level gives 0. The clamp also
  // covers heights capped by Height.
  const int u = static_cast<int>(std::clamp<int64_t>((total / kAudioBands) * 20 / 600, 0, kWheelLimit - 1));
  ctx.base.phase = StepUnder(ctx.base.phase, u, kWheelLimit, true);
  const int level = Level(ctx);
  for (int g = 0; g < kRingCount; ++g) {
    const int w = (ctx.base.phase + 9 * (g + 1)) % kWheelLimit;
    ForRing(g, [&](int key) {
      // Rings below 20 - u are relit each step. With u = 5, rings 0 to 14 are lit and the others
      // fade, and the phase also advances 5 per step.
      if (g < 20 - u) {
        ctx.base.intensity[key] = kLit;
        SetKey(leds, key, Lit(kColorWheel[w], Scaled(level, kLit)));
      } else {
        // A fading ring only has its brightness rewritten; its colour stays from the step that
        // last lit it.
        Fade(ctx, key, 0);
        if (static_cast<size_t>(key) < leds.size()) {
          leds[key].brightness = static_cast<uint8_t>(Scaled(level, ctx.base.intensity[key]));
        }
      }
    });
  }
}

void AudioRipples(KeyboardContext& ctx, LedSpan leds) {
  // The planes here are seeded outside this file's effect steps. This style reads no band values,
  // so the stored bands are left untouched.
  LightFromPlanes(ctx);
  PropagatePlanes(ctx.kb.planes);
  const AudioStyleParams& audio = ctx.kb.audio;
  const int level = Level(ctx);
  ForAllKeys([&](int key) {
    Fade(ctx, key, 29);
    ctx.kb.wheel[key] = StepUnder(ctx.kb.wheel[key], 9, kWheelLimit, true);
    const int v = ctx.base.intensity[key];
    if (v > 9) {
      const Rgb color = audio.sevenColor ? kColorWheel[ctx.kb.wheel[key]] : audio.foreground;
      SetKey(leds, key, Lit(color, Scaled(level, v)));
    } else {
      SetKey(leds, key, Lit(audio.background, level));
    }
  });
}

void AudioVisualiser(KeyboardContext& ctx, LedSpan leds) {
  const uint8_t mode = ctx.kb.audio.audioMode;
  if (mode == 2) return AudioRipples(ctx, leds);
  const std::array<int32_t, kAudioBands> v = ctx.kb.bands;
  // Stored bands are zeroed after copying, so a step that runs before new values are stored draws
  // from zeros.
  ctx.kb.bands.fill(0);
  if (mode == 3) return AudioRings(ctx, leds, v);
  // Every bar style shares this one-step wheel phase. The rings style steps its own phase, and
  // modes above 6 only move the phase.
  ctx.base.phase = StepUnder(ctx.base.phase, 1, kWheelLimit, true);
  switch (mode) {
    case 0: RisingBars(ctx, leds, v); break;
    case 1:
      ctx.kb.phase2 = StepUnder(ctx.kb.phase2, 1, kAudioBands, true);
      MirroredBars(ctx, leds, v);
      break;
    case 4: Balls(ctx, leds, v); break;
    case 5: RowBars(ctx, leds, v); break;
    case 6: AlternateBars(ctx, leds, v); break;
    default: break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool CellOf(int key, int& column, int& row) {
  // Linear search for the first matching cell. On a false result the outputs are untouched, so
  // callers pre-set them to 0.
  if (!ValidKey(key)) return false;
  for (int r = 0; r < kMatrixRows; ++r) {
    for (int c = 0; c < kMatrixColumns; ++c) {
      if (kKeyMatrix[r][c] == key) {
        column = c;
        row = r;
        return true;
      }
    }
  }
  return false;
}

void SeedPlanes(KeyboardState& kb, int key, int flag) {
  int c = 0, r = 0;
  // Only flag 1 seeds. The key's row bit is set at its column in all four planes, so a front
  // leaves in every plane's direction at once.
  if (flag != 1 || !CellOf(key, c, r)) return;
  SetInAllPlanes(kb.planes, c, static_cast<uint8_t>(1u << r));
}

void LightFromPlanes(KeyboardContext& ctx) {
  for (int c = 0; c < kMatrixColumns; ++c) {
    // Bits 6 and 7 are masked out. Each set row bit lights its cell, and LightKey ignores kNoKey
    // cells.
    const uint8_t u = PlaneUnion(ctx.kb.planes, c) & kAllPlaneRows;
    if (u == 0) continue;
    for (int r = 0; r < kMatrixRows; ++r) {
      if (u & (1u << r)) LightKey(ctx, kKeyMatrix[r][c]);
    }
  }
}

// In one call, a bit at column i, row r leaves copies at (i-1, r) and (i, r-1) in A; (i-1, r) and
// (i, r+1) in D; (i+1, r) and (i, r-1) in B; and (i+1, r) and (i, r+1) in C. A seed at column 5,
// row 2 therefore spreads diagonally outwards.
void PropagatePlanes(Planes& planes) {
  constexpr int kLast = kMatrixColumns - 1;
  auto& a = planes[kPlaneA];
  auto& b = planes[kPlaneB];
  auto& c = planes[kPlaneC];
  auto& d = planes[kPlaneD];
  // Each loop ORs in the neighbour's bits before that neighbour is shifted, so the copy moves
  // sideways without also changing row.
  a[0] >>= 1;
  for (int i = 1; i <= kLast; ++i) {
    a[i - 1] |= a[i];
    a[i] >>= 1;
  }
  for (int i = 1; i <= kLast; ++i) {
    d[i - 1] = static_cast<uint8_t>(d[i - 1] << 1);
    d[i - 1] |= d[i];
  }
  d[kLast] = static_cast<uint8_t>(d[kLast] << 1);
  b[kLast] >>= 1;
  for (int i = kLast - 1; i >= 0; --i) {
    b[i + 1] |= b[i];
    b[i] >>= 1;
  }
  // Bits shifted past bit 7 or below bit 0 drop off, and columns past either end are never
  // written.
  c[kLast] = static_cast<uint8_t>(c[kLast] << 1);
  for (int i = kLast - 1; i >= 0; --i) {
    c[i + 1] |= c[i];
    c[i] = static_cast<uint8_t>(c[i] << 1);
  }
}

// A and C are emptied. Each column of D moves one column towards column 0 and each column of B one
// towards the last column, with rows unchanged.
void SweepPlanes(Planes& planes) {
  constexpr int kLast = kMatrixColumns - 1;
  planes[kPlaneA].fill(0);
  planes[kPlaneC].fill(0);
  auto& d = planes[kPlaneD];
  for (int i = 1; i <= kLast; ++i) {
    d[i - 1] |= d[i];
    d[i] = 0;
  }
  d[kLast] = 0;
  auto& b = planes[kPlaneB];
  b[kLast] = 0;
  for (int i = kLast - 1; i >= 0; --i) {
    b[i + 1] |= b[i];
    b[i] = 0;
  }
}

// Adds one step's loudness to the running total. When the total reaches kRippleTrigger, it resets
// and returns true.
bool AudioRippleStep(int32_t& total, const std::array<int32_t, kAudioBands>& bands) {
  int64_t sum = 0;
  for (int32_t v : bands) {
    const int64_t scaled = Spectrum600(v);
    // A band scaling past full height counts as height 500, just as in Height.
    sum += scaled > kHeightFull ? kHeightClip : kHeightFull - scaled;
  }
  const int64_t mean = sum / kAudioBands;
  // Silence (mean 600) adds 0 and full level (mean 0) adds the band count. A mean of 300 adds half
  // of it.
  const int64_t b = kAudioBands - mean * kAudioBands / kHeightFull;
  // Clamping to half the int32 range keeps the next addition from overflowing.
  total = static_cast<int32_t>(std::clamp<int64_t>(total + b, INT32_MIN / 2, INT32_MAX / 2));
  if (total < kRippleTrigger) return false;
  total = 0;
  return true;
}

// Modes 1..45 except 11, 12, 25 and 31-39 are accepted. Each accepted mode has a case in
// RunKeyboardEffect.
bool IsKeyboardMode(uint8_t mode) {
  switch (mode) {
    case 0: case 11: case 12: case 25: return false;
    default: return mode <= 45 && !(mode >= 31 && mode <= 39);
  }
}

// None of these six effects changes the effect state: each draws from parameters or stored levels
// alone, so repeating a frame changes nothing.
bool IsStillKeyboardMode(uint8_t mode) {
  return mode == 5 || mode == 7 || mode == 21 || mode == 28 || mode == 30 || mode == 45;
}

// Modes without a case return without writing, leaving the span as it was.
void RunKeyboardEffect(KeyboardContext& ctx, LedSpan leds) {
  const uint8_t mode = ctx.params.mode;
  switch (mode) {
    case 1: return ColumnWave(ctx, leds);
    case 2: return ColumnPulse(ctx, leds);
    case 3: return RingWave(ctx, leds);
    case 4: return KeyOrderWave(ctx, leds);
    case 5: return SteadyRings(ctx, leds);
    case 6: return ColumnBreath(ctx, leds);
    case 7: return ColumnRamp(ctx, leds);
    case 8: case 10: return ReactiveKeys(ctx, leds);
    case 9: case 16: return Ripples(ctx, leds, mode);
    case 13: return StackingShow(ctx, leds);
    case 14: return RisingRipples(ctx, leds);
    case 15: return KeyPulses(ctx, leds, ctx.base.intensity, 2);
    case 17: return Sparkle(ctx, leds);
    case 18: return RollingPulse(ctx, leds);
    case 19: return RowRamp(ctx, leds);
    case 20: return KeyPulses(ctx, leds, ctx.kb.counter, 1);
    case 21: return CustomKeys(ctx, leds);
    case 22: return CornerRipples(ctx, leds);
    // Modes 23, 26, 27 and 40 run the shared device effects on ctx.base. Blinking uses the default
    // variant, so it moves 16 wheel positions per toggle.
    case 23: return BlinkWheel(ctx.base, ctx.params, ctx.nowMs, leds);
    case 24: return Snake(ctx, leds);
    case 26: return BreathPalette(ctx.base, ctx.params, leds);
    case 27: return BlinkPalette(ctx.base, ctx.params, ctx.nowMs, leds);
    case 28: return Off(leds);
    case 29: return AudioVisualiser(ctx, leds);
    case 30: return AudioColor(ctx, leds);
    case 40: return WheelCycle(ctx.base, ctx.params, leds);
    case 41: return RowWave(ctx, leds);
    case 42: return KeyWheel(ctx, leds);
    case 43: return SweepShow(ctx, leds);
    case 44: return Wipes(ctx, leds);
    case 45: return FixedWheel(ctx, leds);
    default: return;
  }
}

// Call this on each mode change. Every counter, buffer and plane is zeroed first, so no mode
// inherits another mode's phase or fronts.
void KeyboardModeChange(EffectState& base, KeyboardState& kb, uint8_t mode) {
  base.phase = 0;
  base.intensity.fill(0);
  kb.stage = 0;
  kb.position = 0;
  kb.fill = 0;
  kb.runs = 0;
  kb.cursor = 0;
  kb.phase2 = 0;
  kb.wheel.fill(0);
  kb.trigger.fill(0);
  kb.counter.fill(0);
  kb.busy.fill(0);
  for (auto& plane : kb.planes) plane.fill(0);
  switch (mode) {
    case 21: break;
    // The stacking show starts with the stack empty: the first cursor run covers all 132 places.
    case 13: kb.fill = kStackFull; break;
    // Mode 14 starts from a front parked below the matrix at column 9, which the first propagation
    // moves up into row 5.
    case 14: SetInAllPlanes(kb.planes, 9, kBelowBit); break;
    // Pulse indices are staggered by 14 per key in order: k = 9 starts at 126 and k = 14 at 4. The
    // wheel colour is 7 × the key's column.
    case 15:
      for (size_t k = 0; k < kKeyOrder.size(); ++k) {
        const uint8_t key = kKeyOrder[k];
        base.intensity[key] = static_cast<uint8_t>((14 * k) % kWheelLimit);
        kb.wheel[key] = static_cast<uint8_t>(7 * ColumnOf(key));
      }
      break;
    case 18:
      for (size_t k = 0; k < kKeyOrder.size(); ++k) {
        kb.counter[kKeyOrder[k]] = static_cast<uint8_t>((7 * k) % kRollSteps);
      }
      break;
    // Down each column, counters step back by 35, or by 98 when the result would reach 192. Column
    // 0 gets 157, 122, 87, 52, 17 and 175, and wheel colours are 6 × column.
    case 20:
      for (int c = 0; c < kMatrixColumns; ++c) {
        int a = (192 - 8 * c) & 0xFF;
        for (int r = 0; r < kMatrixRows; ++r) {
          int b = (a - 35) & 0xFF;
          if (b >= kWheelLimit) b = (a - 98) & 0xFF;
          const uint8_t key = kKeyMatrix[r][c];
          if (key != kNoKey) {
            kb.counter[key] = static_cast<uint8_t>(b);
            kb.wheel[key] = static_cast<uint8_t>(6 * c);
          }
          a = b;
        }
      }
      break;
    case 22: SetInAllPlanes(kb.planes, 1, 0x01); break;
    // Mode 21 skips this seeding and keeps all wheels at 0; every other mode gets wheel 33 × (k +
    // 1) % 192.
    default:
      for (int k = 0; k < kKeyEffectCount; ++k) kb.wheel[k] = static_cast<uint8_t>((33 * (k + 1)) % kWheelLimit);
      break;
  }
}

void KeyboardKeyEvent(KeyboardContext& ctx, int key, bool down) {
  if (!ValidKey(key)) return;
  switch (ctx.params.mode) {
    // Held and released keys drive the trigger state read by ReactiveKeys. A colourful press also
    // draws a new wheel colour for the key.
    case 8: case 10:
      ctx.kb.trigger[key] = down ? 1 : 2;
      if (down && ctx.params.colorful) ctx.kb.wheel[key] = static_cast<uint8_t>(ctx.random() % kWheelLimit);
      break;
    // A press in a ripple or wipe mode seeds a front at the key's cell; releases are ignored.
    case 9: case 16: case 44:
      if (down) SeedPlanes(ctx.kb, key, 1);
      break;
    default: break;
  }
}

}  // namespace lighting
