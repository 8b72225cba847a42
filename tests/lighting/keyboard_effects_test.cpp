// Keyboard effects against frames worked out by hand from the key matrix, the rings, the key
// order, the curves and the show lists: one table of golden cases over every keyboard mode, the
// two shows' stage machines, the audio visualiser's styles and its sound inputs, the planes and
// the mode-change start patterns.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "lighting/dispatch.h"
#include "lighting/keyboard_effects.h"
#include "lighting/preview.h"

namespace {

using lighting::AudioStyleParams;
using lighting::EffectState;
using lighting::kColorWheel;
using lighting::KeyboardState;
using lighting::Led;
using lighting::Params;
using lighting::Rgb;

constexpr Rgb kParam = {200, 100, 50};

Led At(const Rgb& c, int brightness) {
  return {c.red, c.green, c.blue, static_cast<uint8_t>(brightness)};
}
// brightness[4] x v / 256.
int Full(int v) { return 255 * v / 256; }

Params Make(uint8_t mode, uint8_t colorful, uint8_t direction = 1, uint8_t ledMode = 0,
            uint8_t level = 4) {
  return {mode, level, 0, direction, colorful, kParam.red, kParam.green, kParam.blue, ledMode};
}

// One keyboard: its state, a fixed random source and its 170 LEDs.
struct Board {
  EffectState base;
  KeyboardState kb;
  lighting::Random random{7};
  std::vector<Led> leds = std::vector<Led>(170);
  Params params;

  explicit Board(const Params& p) : params(p) { lighting::KeyboardModeChange(base, kb, p.mode); }
  void Run(int runs, uint32_t nowMs = 0) {
    for (int i = 0; i < runs; ++i) {
      lighting::KeyboardContext ctx{base, kb, params, random, nowMs};
      lighting::RunKeyboardEffect(ctx, leds);
    }
  }
  void Key(int key, bool down) {
    lighting::KeyboardContext ctx{base, kb, params, random, 0};
    lighting::KeyboardKeyEvent(ctx, key, down);
  }
};

struct Golden {
  std::string name;
  Params params;
  int runs;
  std::function<void(Board&)> before;  // key presses, sound or a preset frame
  std::vector<std::pair<int, Led>> expect;
};

TEST(KeyboardEffects, GoldenFramesOfEveryMode) {
  const Rgb plain = kParam;
  const std::vector<Golden> cases = {
      // Column c of the matrix: key 51 sits in column 10, key 0 in column 2, key 41 in column 22.
      {"1 wheel", Make(1, 1), 1, {}, {{51, At(kColorWheel[72], 255)}, {0, At(kColorWheel[16], 255)}}},
      {"1 plain", Make(1, 0), 1, {}, {{51, At(plain, Full(109))}}},  // wave[72] = 109
      {"2 wheel", Make(2, 1), 1, {}, {{51, At(kColorWheel[29], 255)}}},
      {"2 plain", Make(2, 0), 1, {}, {{51, At(plain, Full(61))}}},  // pulse[59] = 61
      // Ring wave: second phase 2; ring 0 = wave[2], ring 2 (key 8) = wave[24]; downwards 95.
      {"3 up", Make(3, 0), 1, {}, {{51, At({0, 180, 255}, Full(27))}, {8, At({0, 180, 255}, Full(114))}}},
      {"3 down", Make(3, 0, 0), 1, {}, {{51, At({0, 180, 255}, Full(22))}}},
      // Key order: key 15 is first, key 51 the 86th (k = 85).
      {"4 wheel", Make(4, 1), 1, {}, {{15, At(kColorWheel[1], 255)}, {51, At(kColorWheel[42], 255)}}},
      {"5 rings", Make(5, 1), 1, {}, {{51, At(kColorWheel[138], 255)}, {41, At(kColorWheel[6], 255)}}},
      {"5 plain", Make(5, 0), 1, {}, {{120, At(plain, 255)}}},
      {"6 breath", Make(6, 1), 60, {}, {{51, At(kColorWheel[70], Full(234))}}},  // breathing[60]
      {"7 ramp", Make(7, 0), 1, {}, {{51, At(plain, Full(125))}, {41, At(plain, 0)}}},
      {"8 press", Make(8, 0), 3, [](Board& b) { b.Key(51, true); }, {{51, At(plain, Full(45))}, {50, At(plain, 0)}}},
      {"10 release", Make(10, 0), 5, [](Board& b) { b.Key(51, true); b.Run(3); b.Key(51, false); },
       {{51, At(plain, Full(20))}}},  // 45 up, then 5 runs of -5
      // A press seeds the planes: run 1 lights key 51, run 2 its ring (keys 50, 52, 30, 72).
      {"9 ripple", Make(9, 0), 2, [](Board& b) { b.Key(51, true); },
       {{51, At(plain, Full(175))}, {50, At(plain, Full(215))}, {52, At(plain, Full(215))},
        {30, At(plain, Full(215))}, {72, At(plain, Full(215))}, {29, At(plain, 0)}}},
      {"16 ripple", Make(16, 0), 1, [](Board& b) { b.Key(51, true); }, {{51, At(plain, Full(215))}}},
      {"13 first", Make(13, 0), 2, {}, {{15, At(plain, Full(214))}, {14, At(plain, Full(254))}}},
      // The bit below column 9 climbs into the bottom row on the fifth run.
      {"14 rising", Make(14, 0), 5, {}, {{129, At(plain, Full(215))}, {109, At(plain, 0)}}},
      // Key 15 starts at pulse 0, key 51 at 14 x 85 mod 192 = 38; both climb by 2.
      {"15 pulses", Make(15, 1), 1, {}, {{15, At(kColorWheel[126], Full(8))}, {51, At(kColorWheel[70], Full(152))}}},
      // Counters 7 apart along the key order: key 15 at 1, key 51 at 36, each faded once.
      {"18 roll", Make(18, 0), 1, {}, {{15, At(plain, Full(11))}, {51, At(plain, Full(129))}}},
      {"19 rows", Make(19, 0), 21, {}, {{15, At(plain, Full(10))}, {51, At(plain, Full(177))}, {124, At(plain, Full(55))}}},
      // Diagonal of column 1: key 21 at 114, 42 at 79, 63 at 44, 84 at 9, 105 at 167.
      {"20 diagonal", Make(20, 1), 1, {},
       {{84, At(kColorWheel[6], Full(100))}, {63, At(kColorWheel[6], Full(124))}, {105, At(kColorWheel[6], 0)}}},
      {"21 custom", Make(21, 0, 1, 0, 2), 1, [](Board& b) { b.leds[3] = {1, 2, 3, 0}; }, {{3, Led{1, 2, 3, 135}}}},
      // Seeded in the empty cell above key 21: the second run lights keys 21 and 0.
      {"22 corner", Make(22, 0), 2, {}, {{21, At(plain, Full(215))}, {0, At(plain, Full(215))}}},
      {"24 snake up", Make(24, 0), 2, {}, {{0, At(plain, Full(174))}, {1, At(plain, Full(214))}}},
      {"24 snake down", Make(24, 0, 0), 3, {}, {{0, At(plain, Full(214))}, {105, At(plain, 0)}}},
      {"28 off", Make(28, 1), 1, [](Board& b) { b.leds[9] = {9, 9, 9, 9}; }, {{9, Led{}}}},
      {"30 levels", Make(30, 0), 1, [](Board& b) { b.kb.levels = {10, 20, 30, 40, 50, 60}; },
       {{77, At({10, 20, 30}, 255)}}},
      {"40 cycle", Make(40, 0), 1, {}, {{77, At(kColorWheel[1], 255)}}},
      {"41 rows", Make(41, 0), 1, {}, {{15, At(kColorWheel[2], 255)}, {51, At(kColorWheel[16], 255)}}},
      // Key k starts at 33 (k + 1) mod 192: key 0 at 33, key 5 at 6, key 51 at 180.
      {"42 spread", Make(42, 0), 1, {},
       {{0, At(kColorWheel[34], 255)}, {5, At(kColorWheel[7], 255)}, {51, At(kColorWheel[181], 255)}}},
      {"43 sweep", Make(43, 0), 2, {},
       {{0, At(plain, Full(175))}, {118, At(plain, Full(175))}, {1, At(plain, Full(215))}, {2, At(plain, 0)}}},
      {"44 wipe", Make(44, 0), 2, [](Board& b) { b.Key(51, true); },
       {{51, At(plain, Full(175))}, {50, At(plain, Full(215))}, {52, At(plain, Full(215))}, {30, At(plain, 0)}}},
      {"45 mode 3", Make(45, 0, 1, 3), 1, {}, {{60, At({0, 255, 255}, 255)}}},
      {"45 mode 0", Make(45, 0, 1, 0), 1, {}, {{60, At({255, 0, 85}, 255)}}},
      {"45 mode 1", Make(45, 0, 1, 1), 1, {}, {{60, At(kColorWheel[25], 255)}}},
  };
  for (const Golden& c : cases) {
    Board board(c.params);
    if (c.before) c.before(board);
    board.Run(c.runs);
    for (const auto& [key, led] : c.expect) {
      const Led& got = board.leds[key];
      EXPECT_EQ(got, led) << c.name << ", key " << key << ": got (" << int(got.red) << ", "
                          << int(got.green) << ", " << int(got.blue) << ", " << int(got.brightness)
                          << ")";
    }
  }
}

TEST(KeyboardEffects, SparkleLightsAtMostSixCandidates) {
  const std::set<int> candidates(lighting::kSparkle.begin(), lighting::kSparkle.end());
  Board board(Make(17, 1));
  board.Run(1);
  int lit = 0;
  for (int key = 0; key < 170; ++key) {
    if (board.base.intensity[key] == 0) continue;
    ++lit;
    EXPECT_EQ(board.base.intensity[key], 215) << key;
    EXPECT_TRUE(candidates.count(key)) << key;
  }
  EXPECT_GE(lit, 1);
  EXPECT_LE(lit, 6);
}

TEST(KeyboardEffects, DispatchAndRunThresholds) {
  struct Case {
    uint8_t mode, speed, threshold;
  };
  const Case cases[] = {{1, 0, 10}, {13, 4, 1}, {24, 2, 5}, {16, 0, 3}, {18, 4, 3}, {29, 0, 2},
                        {29, 4, 2}, {30, 0, 1}, {30, 1, 0}, {40, 0, 10}, {43, 2, 5}, {45, 4, 1}};
  for (const Case& c : cases) {
    const lighting::Dispatch d = lighting::DispatchOf(lighting::DeviceKind::kKeyboard, c.mode);
    EXPECT_EQ(d.effect, lighting::EffectId::kKeyboard) << int(c.mode);
    EXPECT_EQ(d.ThresholdFor(c.speed), c.threshold) << int(c.mode) << " speed " << int(c.speed);
  }
  for (uint8_t mode : {0, 11, 12, 25, 31, 35, 39, 46, 200}) {
    EXPECT_EQ(lighting::DispatchOf(lighting::DeviceKind::kKeyboard, mode).effect,
              lighting::EffectId::kCustom)
        << int(mode);
  }
}

TEST(KeyboardEffects, ModeChangeResetsAndLaysStartPatterns) {
  Board board(Make(9, 0));
  board.base.intensity[40] = 99;
  board.kb.planes[lighting::kPlaneB][3] = 0x10;
  lighting::KeyboardModeChange(board.base, board.kb, 42);
  EXPECT_EQ(board.base.intensity[40], 0);
  EXPECT_EQ(board.kb.planes[lighting::kPlaneB][3], 0);
  EXPECT_EQ(board.kb.wheel[0], 33);
  EXPECT_EQ(board.kb.wheel[5], 6);
  lighting::KeyboardModeChange(board.base, board.kb, 14);
  for (const auto& plane : board.kb.planes) EXPECT_EQ(plane[9], 0x40);
  lighting::KeyboardModeChange(board.base, board.kb, 22);
  for (const auto& plane : board.kb.planes) EXPECT_EQ(plane[1], 0x01);
  lighting::KeyboardModeChange(board.base, board.kb, 13);
  EXPECT_EQ(board.kb.stage, 0);
  EXPECT_EQ(board.kb.fill, 132);
  EXPECT_EQ(board.kb.position, 0);
}

TEST(KeyboardEffects, PlanesWidenIntoADiamond) {
  KeyboardState kb;
  lighting::SeedPlanes(kb, 51, 0);  // flag 0 seeds nothing
  for (const auto& plane : kb.planes) EXPECT_EQ(plane[10], 0);
  lighting::SeedPlanes(kb, 51, 1);  // column 10, row 2
  lighting::PropagatePlanes(kb.planes);
  using lighting::kPlaneA, lighting::kPlaneB, lighting::kPlaneC, lighting::kPlaneD;
  EXPECT_EQ(kb.planes[kPlaneA][9], 0x04);   // left
  EXPECT_EQ(kb.planes[kPlaneA][10], 0x02);  // up
  EXPECT_EQ(kb.planes[kPlaneB][11], 0x04);  // right
  EXPECT_EQ(kb.planes[kPlaneB][10], 0x02);
  EXPECT_EQ(kb.planes[kPlaneC][11], 0x04);
  EXPECT_EQ(kb.planes[kPlaneC][10], 0x08);  // down
  EXPECT_EQ(kb.planes[kPlaneD][9], 0x04);
  EXPECT_EQ(kb.planes[kPlaneD][10], 0x08);
  lighting::SweepPlanes(kb.planes);
  for (int c = 0; c < 23; ++c) {
    EXPECT_EQ(kb.planes[kPlaneA][c], 0);
    EXPECT_EQ(kb.planes[kPlaneC][c], 0);
  }
  EXPECT_EQ(kb.planes[kPlaneD][8], 0x04);
  EXPECT_EQ(kb.planes[kPlaneB][12], 0x04);
  EXPECT_EQ(kb.planes[kPlaneB][11], 0x02);
}

TEST(KeyboardShows, StackingShowStagesAtTheirRunCounts) {
  Board board(Make(13, 0));
  // Stage 0 stacks six rows: 132 + 110 + 88 + 66 + 44 + 22 runs, then every place is full.
  board.Run(461);
  EXPECT_EQ(board.kb.stage, 0);
  board.Run(1);
  EXPECT_EQ(board.kb.stage, 1);
  EXPECT_EQ(board.kb.position, 132);
  EXPECT_EQ(board.leds[15], At(kParam, 254));
  EXPECT_EQ(board.leds[117], At(kParam, 254));
  // Stage 1 empties the stack from the end, one place per run.
  board.Run(1);
  EXPECT_EQ(board.base.intensity[105], 255);
  board.Run(131);
  EXPECT_EQ(board.base.intensity[15], 0);
  board.Run(1);
  EXPECT_EQ(board.kb.stage, 2);
  EXPECT_EQ(board.kb.position, 12);
  // Stage 2 marks the rings from the outside in: ring 11 first.
  board.Run(1);
  EXPECT_EQ(board.base.intensity[41], 254);
  board.Run(11);
  EXPECT_EQ(board.base.intensity[51], 254);
  // Key 51 fades out, then the breathing of rings 0 and 1 begins (stage 3), three breaths long.
  int runs = 0;
  while (board.kb.stage == 2 && runs++ < 100) board.Run(1);
  EXPECT_EQ(board.kb.stage, 3);
  board.Run(3 * 128);
  EXPECT_EQ(board.kb.stage, 4);
  board.Run(10);
  EXPECT_EQ(board.kb.stage, 5);
  board.Run(1);
  EXPECT_EQ(board.kb.stage, 6);
  board.Run(21);
  EXPECT_EQ(board.kb.stage, 0);
  EXPECT_EQ(board.kb.fill, 132);
}

TEST(KeyboardShows, SweepShowStagesAndRestart) {
  Board board(Make(43, 0));
  board.Run(20);
  EXPECT_EQ(board.kb.stage, 1);
  EXPECT_EQ(board.kb.position, 0);
  board.Run(31);  // circling pairs; the last one (run 31) is pair 14: 73 and 52
  EXPECT_EQ(board.base.intensity[73], 215);
  int runs = 0;
  while (board.kb.stage == 1 && runs++ < 100) board.Run(1);
  EXPECT_EQ(board.kb.stage, 2);
  board.Run(1);
  EXPECT_EQ(board.kb.stage, 3);
  while (board.kb.stage == 3 && runs++ < 200) board.Run(1);
  EXPECT_EQ(board.kb.stage, 4);  // the ripple from key 52 reached key 124
  while (board.kb.stage == 4 && runs++ < 400) board.Run(1);
  EXPECT_EQ(board.kb.stage, 0);
  EXPECT_EQ(board.base.intensity[124], 0);
}

// ---------------------------------------------------------------------------------------------
// Audio visualiser

constexpr Rgb kFg = {10, 20, 30};
constexpr Rgb kBg = {1, 2, 3};

Board AudioBoard(uint8_t audioMode, uint8_t seven = 0) {
  Board board(Make(29, 0));
  board.kb.audio = AudioStyleParams{audioMode, kBg, kFg, seven};
  return board;
}

TEST(AudioVisualiser, RisingBarsByColumnAndPeakSinking) {
  Board board = AudioBoard(0);
  board.kb.bands[10] = 2000;  // column 10: rows 1 and below; band 0 gives row 7, no bar
  board.Run(1);
  EXPECT_EQ(board.leds[51], At(kFg, 254));  // row 2
  EXPECT_EQ(board.leds[30], At(kFg, 254));  // row 1
  EXPECT_EQ(board.leds[7], At(kBg, 255));   // row 0
  EXPECT_EQ(board.leds[50], At(kBg, 255));  // column 9
  EXPECT_EQ(board.kb.bands[10], 0);         // consumed
  board.Run(1);
  // Silence: the tip (key 30, nothing lit above it) sinks, the keys under it hold.
  EXPECT_EQ(board.leds[30], At(kFg, Full(210)));
  EXPECT_EQ(board.leds[51], At(kFg, 254));
}

TEST(AudioVisualiser, StylesByAudioMode) {
  // Every band at 2000 is the loudest a band can be before clipping: heights 0.
  std::array<int32_t, 25> loud{};
  loud.fill(2000);
  {  // Mode 1: left bars from column 2, right bars up to column 19.
    Board board = AudioBoard(1);
    board.kb.bands = loud;
    board.Run(1);
    EXPECT_EQ(board.leds[42], At(kBg, 255));
    EXPECT_EQ(board.leds[43], At(kFg, 254));
    EXPECT_EQ(board.leds[59], At(kFg, 254));
    EXPECT_EQ(board.leds[60], At(kBg, 255));
  }
  {  // Mode 3: heights 0 light all 12 rings in wheel[phase + 9 (g + 1)], the phase standing.
    Board board = AudioBoard(3);
    board.kb.bands = loud;
    board.Run(1);
    EXPECT_EQ(board.leds[51], At(kColorWheel[9], 254));
    EXPECT_EQ(board.leds[41], At(kColorWheel[108], 254));
    board.Run(1);  // silence: heights 600, u = 20, no ring lit; the keys fade in their colour
    EXPECT_EQ(board.leds[51], At(kColorWheel[9], Full(215)));
  }
  {  // Mode 4: the ball shows from the next run.
    Board board = AudioBoard(4);
    board.kb.bands = loud;
    board.Run(1);
    EXPECT_EQ(board.base.intensity[30], 255);  // row 1 of column 10
    EXPECT_EQ(board.leds[30], At(kBg, 255));
    EXPECT_EQ(board.base.intensity[51], 0);
    board.Run(1);
    EXPECT_EQ(board.leds[30], At(kFg, Full(210)));
  }
  {  // Mode 5: row 5 takes the group of bands 0-1 (h 201: columns 0-12), row 4 bands 2-4
     // (h 0: columns 0-20); the wheel colour of column c is phase + 3 (c + 1).
    Board board = AudioBoard(5, 1);
    board.kb.bands = loud;
    board.Run(1);
    EXPECT_EQ(board.leds[110], At(kColorWheel[40], 254));
    EXPECT_EQ(board.leds[111], At(kBg, 255));
    EXPECT_EQ(board.leds[98], At(kColorWheel[64], 254));
    EXPECT_EQ(board.leds[99], At(kBg, 255));
  }
  {  // Mode 6: rows 0 and 1 take bands 0-1 and 2-3 (h 201, n = 7): row 1 (odd) grows from
     // the left up to column 16, row 0 (even) from the right down to column 7. The wheel moves
     // by 2 for each key of the row that takes a wheel colour.
    Board board = AudioBoard(6, 1);
    board.kb.bands = loud;
    board.Run(1);
    EXPECT_EQ(board.leds[120], At(kColorWheel[1], 254));
    EXPECT_EQ(board.leds[21], At(kColorWheel[3], 254));
    EXPECT_EQ(board.leds[35], At(kColorWheel[33], 254));  // column 16
    EXPECT_EQ(board.leds[36], At(kBg, 255));
    EXPECT_EQ(board.leds[4], At(kBg, 255));               // column 6
    EXPECT_EQ(board.leds[18], At(kColorWheel[1], 254));   // column 7
    EXPECT_EQ(board.leds[5], At(kColorWheel[3], 254));
  }
}

TEST(AudioVisualiser, LoudSoundSeedsRipplesAtKey51) {
  std::array<int32_t, 25> loud{};
  loud.fill(2000);  // each delivery adds 25 to the total: the third reaches 71
  int32_t total = 0;
  EXPECT_FALSE(lighting::AudioRippleStep(total, loud));
  EXPECT_FALSE(lighting::AudioRippleStep(total, loud));
  EXPECT_EQ(total, 50);
  EXPECT_TRUE(lighting::AudioRippleStep(total, loud));
  EXPECT_EQ(total, 0);
  std::array<int32_t, 25> silent{};
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(lighting::AudioRippleStep(total, silent));

  // Through the preview: in audio mode 2 the third loud block starts a ripple at key 51.
  lighting::Preview preview;
  preview.Configure(lighting::DeviceKind::kKeyboard, 170);
  preview.SetAudioStyle({2, kBg, kFg, 0});
  preview.Start(0);
  const Params p = Make(29, 0);
  preview.RequestModeChange();
  preview.Advance(0, p);
  std::vector<int32_t> block(500, 2000);
  for (int i = 0; i < 3; ++i) preview.FeedAudioSpectrum(block.data(), 500, true);
  preview.Advance(4, p);  // a run, then the blocks are taken
  preview.Advance(8, p);  // the next run lights the seed
  EXPECT_EQ(preview.Leds()[51], At(kFg, Full(210)));
  EXPECT_EQ(preview.Leds()[50], At(kBg, 255));
}

TEST(AudioVisualiser, SpectrumTakesTheFirst25ValuesAndLevelsTheFirstSix) {
  lighting::Preview preview;
  preview.Configure(lighting::DeviceKind::kKeyboard, 170);
  preview.Start(0);
  std::vector<int32_t> block(500);
  for (int i = 0; i < 500; ++i) block[i] = i + 1;
  preview.FeedAudioSpectrum(block.data(), 500, false);
  const int32_t levels[8] = {11, 12, 13, 14, 15, 16, 17, 18};
  preview.FeedAudioLevels(levels, 8);
  preview.Advance(0, Make(30, 0));
  for (int i = 0; i < 25; ++i) EXPECT_EQ(preview.Keyboard().bands[i], i + 1);
  EXPECT_EQ(preview.Keyboard().levels[5], 16);
  // A short block fills what it has and zeros the rest; a null block stores zeros.
  preview.FeedAudioSpectrum(block.data(), 3, false);
  preview.Advance(0, Make(30, 0));
  EXPECT_EQ(preview.Keyboard().bands[2], 3);
  EXPECT_EQ(preview.Keyboard().bands[3], 0);
  // Mode 30 paints the first three levels; the ripple flag off never seeds.
  preview.Advance(2, Make(30, 0));
  EXPECT_EQ(preview.Leds()[100], At({11, 12, 13}, 255));
  for (const auto& plane : preview.Keyboard().planes) EXPECT_EQ(plane[10], 0);
}

TEST(KeyboardPreview, ModeChangeRequestLaysTheNewModesPattern) {
  lighting::Preview preview;
  preview.Configure(lighting::DeviceKind::kKeyboard, 170);
  preview.Start(0);
  preview.RequestModeChange();
  preview.Advance(0, Make(42, 0));
  EXPECT_EQ(preview.Keyboard().wheel[0], 33);
  EXPECT_EQ(preview.Keyboard().wheel[5], 6);
  // Key presses reach the key-triggered modes through the preview.
  preview.RequestModeChange();
  preview.Advance(0, Make(9, 0));
  preview.KeyEvent(51, true);
  preview.KeyEvent(400, true);  // not a key: ignored
  preview.Advance(20, Make(9, 0));  // ten ticks: a run, then the press is taken
  preview.Advance(40, Make(9, 0));
  EXPECT_EQ(preview.Leds()[51], At(kParam, Full(215)));
}

}  // namespace
