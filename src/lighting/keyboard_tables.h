// The keyboard's fixed lighting tables: the key matrix, the key order and the rings around key 51,
// the curves and ramps, the sparkle candidates, the snake order and the lists of the two shows.
// Every list entry kNoKey (170) is an empty place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lighting {

// Marks an empty place in every list and matrix cell. It is above every key index these tables
// name, the highest being 131.
inline constexpr uint8_t kNoKey = 170;
// Twenty-three columns by six rows. kKeyMatrix is indexed [row][column], and six rows fit the one
// byte per column of the propagation planes.
inline constexpr int kMatrixColumns = 23;
inline constexpr int kMatrixRows = 6;

// Key matrix, rows from the top, columns from the left.
inline constexpr std::array<std::array<uint8_t, kMatrixColumns>, kMatrixRows> kKeyMatrix = {{
    {170, 170, 0, 1, 2, 3, 4, 18, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 170, 170, 170, 170},
    {120, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 101, 35, 36, 37, 38, 39, 40, 41},
    {121, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 103, 56, 57, 58, 59, 60, 61, 16},
    {122, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 62, 75, 79, 82, 83, 17, 76, 77, 78, 119},
    {123, 84, 102, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 100, 19, 95, 80, 96, 81, 97, 98, 99, 118},
    {124, 105, 106, 20, 107, 126, 127, 108, 128, 129, 109, 125, 110, 111, 130, 112, 113, 114, 115,
     116, 104, 117, 131},
}};

// The fixed path through the keys the order-based effects follow (107 keys).
inline constexpr std::array<uint8_t, 107> kKeyOrder = {
    15,  14,  13,  12,  11,  10,  9,   8,   7,   6,   5,   4,   3,   2,   1,   0,   21,  42,
    63,  84,  105, 106, 107, 108, 109, 125, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119,
    41,  40,  39,  38,  37,  36,  35,  34,  33,  32,  31,  30,  29,  28,  27,  26,  25,  24,
    23,  22,  43,  64,  102, 85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,
    98,  99,  78,  61,  60,  59,  58,  57,  56,  55,  54,  53,  52,  51,  50,  49,  48,  47,
    46,  45,  44,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  62,  75,  76,  77};

// The 12 rings around key 51 (ring 0 is the key itself).
struct KeyRing {
  // Only the first count entries of keys belong to the ring. The unused slots hold 0, which is
  // itself a key, so readers must stop at count.
  uint8_t count;
  std::array<uint8_t, 12> keys;
};
inline constexpr int kRingCount = 12;
// Each count must match its list: ring 7 lists 11 keys, so its count is 11 and its twelfth slot is
// 0.
inline constexpr std::array<KeyRing, kRingCount> kRings = {{
    {1, {51}},
    {6, {30, 50, 71, 72, 52, 31}},
    {10, {8, 29, 49, 70, 91, 92, 93, 73, 53, 32}},
    {12, {7, 28, 48, 69, 90, 109, 94, 74, 54, 33, 9, 62}},
    {12, {6, 27, 47, 68, 89, 110, 95, 75, 55, 34, 10, 11}},
    {12, {5, 26, 46, 67, 88, 108, 111, 112, 56, 35, 12, 125}},
    {10, {4, 25, 45, 66, 87, 113, 96, 57, 36, 13}},
    {11, {3, 24, 44, 65, 86, 114, 115, 58, 37, 15, 14}},
    {10, {2, 23, 43, 64, 85, 107, 97, 76, 59, 38}},
    {12, {1, 22, 42, 63, 84, 106, 116, 98, 77, 60, 39, 102}},
    {8, {0, 21, 105, 117, 99, 78, 61, 40}},
    {3, {118, 119, 41}},
}};

// Pulse curve: a fast rise and a long tail, then dark.
constexpr std::array<uint8_t, 192> BuildPulse() {
  // 88 values, rising to 255 at index 24 and then falling to 1 at index 87.
  constexpr std::array<uint8_t, 88> head = {
      0,   4,   8,   14,  22,  33,  45,  61,  77,  84,  100, 110, 120, 130, 140, 150, 158, 166,
      175, 182, 191, 204, 220, 234, 255, 248, 241, 234, 227, 220, 213, 206, 200, 194, 188, 182,
      176, 170, 164, 158, 152, 146, 140, 134, 129, 124, 119, 114, 109, 104, 99,  94,  89,  85,
      81,  77,  73,  69,  65,  61,  57,  53,  49,  45,  42,  39,  36,  33,  30,  27,  24,  22,
      20,  18,  16,  14,  12,  10,  9,   8,   7,   6,   5,   4,   3,   2,   2,   1};
  // Value-initialised, so entries 88 to 191 after the copied head stay 0, the dark part of the
  // curve.
  std::array<uint8_t, 192> curve{};
  for (size_t i = 0; i < head.size(); ++i) curve[i] = head[i];
  return curve;
}
inline constexpr std::array<uint8_t, 192> kPulse = BuildPulse();

// Falls by 13 per step from 255 to 8, then 4, 2 and 0. It has as many entries as kMatrixColumns.
inline constexpr std::array<uint8_t, 23> kColumnRamp = {255, 242, 229, 216, 203, 190, 177, 164,
                                                        151, 138, 125, 112, 99,  86,  73,  60,
                                                        47,  34,  21,  8,   4,   2,   0};
// 24 entries: steps of 13 down to 86, then smaller uneven steps to 0.
inline constexpr std::array<uint8_t, 24> kRowRamp = {255, 242, 229, 216, 203, 190, 177, 164,
                                                     151, 138, 125, 112, 99,  86,  80,  75,
                                                     68,  61,  55,  48,  34,  22,  10,  0};

// Rolling pulse (mode 18): 56 values rising from 8 to 255, then falling back.
inline constexpr size_t kRollSteps = 112;
// Builds both halves at once: index i and its mirror 111 - i get the same value, so the curve is
// symmetric.
constexpr std::array<uint8_t, kRollSteps> BuildRoll() {
  std::array<uint8_t, kRollSteps> curve{};
  for (size_t i = 0; i < kRollSteps / 2; ++i) {
    // i runs from 0 to 55 and the divisor is 55, so i = 0 gives 8, i = 1 gives 8 + 247 / 55 = 12
    // and i = 55 gives 255. Because the mirror index is written too, positions 55 and 56 are both
    // 255.
    const auto v = static_cast<uint8_t>(8 + (247 * i) / (kRollSteps / 2 - 1));
    curve[i] = v;
    curve[kRollSteps - 1 - i] = v;
  }
  return curve;
}
inline constexpr std::array<uint8_t, kRollSteps> kRoll = BuildRoll();

// Sparkle candidates (mode 17), in draw order.
inline constexpr std::array<uint8_t, 110> kSparkle = {
    48,  109, 73,  64,  21,  95,  119, 118, 41,  26,  58,  63,  3,   92,  69,  6,   117, 36,  22,
    25,  29,  67,  59,  96,  75,  5,   108, 38,  12,  74,  42,  91,  107, 76,  115, 11,  51,  60,
    0,   86,  23,  106, 77,  53,  66,  9,   87,  28,  105, 10,  1,   170, 94,  70,  97,  111, 55,
    14,  15,  49,  31,  61,  40,  99,  116, 57,  7,   113, 98,  43,  33,  71,  2,   30,  35,  65,
    170, 45,  56,  50,  47,  34,  112, 102, 85,  170, 39,  24,  13,  88,  90,  46,  68,  78,  170,
    44,  37,  125, 110, 8,   114, 27,  52,  32,  93,  84,  62,  72,  54,  4};

// Snake order (mode 24), positions 0..169; positions 126..169 name key 0.
inline constexpr int kSnakePositions = 170;
constexpr std::array<uint8_t, kSnakePositions> BuildSnake() {
  // The listed part holds 126 places, with kNoKey gaps at places 66 and 80 among them.
  constexpr std::array<uint8_t, 126> listed = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  17,  18,
      19,  20,  41,  40,  39,  38,  37,  36,  35,  34,  33,  32,  31,  30,  29,  28,  27,  26,
      25,  24,  23,  22,  21,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,
      55,  56,  57,  58,  59,  60,  61,  119, 78,  77,  76,  75,  170, 74,  73,  72,  71,  70,
      69,  68,  67,  66,  65,  64,  63,  84,  170, 85,  86,  87,  88,  89,  90,  91,  92,  93,
      94,  95,  96,  97,  98,  99,  118, 117, 116, 115, 114, 113, 112, 111, 110, 109, 108, 107,
      106, 105, 170, 170, 170, 170, 170, 170, 170, 170, 170, 170, 170, 170, 170, 170, 170, 170};
  // Positions 126 to 169 are never written and stay 0, which is why they name key 0. Positions 110
  // to 125 are kNoKey.
  std::array<uint8_t, kSnakePositions> order{};
  for (size_t i = 0; i < listed.size(); ++i) order[i] = listed[i];
  return order;
}
inline constexpr std::array<uint8_t, kSnakePositions> kSnake = BuildSnake();

// Stacking show (mode 13): six rows of 22 places.
inline constexpr int kStackPlaces = 132;
// Row r of the show occupies places 22 * r to 22 * r + 21, and kNoKey pads the shorter rows.
inline constexpr std::array<uint8_t, kStackPlaces> kStack = {
    15,  14,  13,  12,  11,  10,  9,   8,   7,   6,   5,   4,   3,   2,   1,   0,   170, 170, 170, 170, 170, 170,
    21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  170, 34,  35,  36,  37,  38,  39,  40,  41,
    119, 61,  60,  59,  58,  57,  56,  55,  54,  53,  52,  51,  50,  49,  48,  47,  46,  45,  44,  43,  42,  170,
    63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  62,  75,  76,  77,  78,  170, 170, 170, 170, 170,
    118, 99,  98,  97,  170, 96,  95,  170, 94,  93,  92,  91,  90,  89,  88,  87,  86,  85,  170, 84,  102, 170,
    105, 106, 107, 108, 170, 109, 110, 111, 112, 113, 114, 115, 116, 117, 170, 170, 170, 170, 170, 170, 170, 170};

// Sweep show (mode 43): 20 groups of up to six keys, and the 16 circling pairs.
struct SweepGroup {
  // The number of used keys. Groups 10 and 17 use five, leaving a sixth slot of 0.
  uint8_t count;
  std::array<uint8_t, 6> keys;
};
inline constexpr int kSweepGroupCount = 20;
// Groups grow from two keys to six and shrink again, and one key can appear in several groups.
inline constexpr std::array<SweepGroup, kSweepGroupCount> kSweepGroups = {{
    {2, {0, 118}},
    {2, {1, 117}},
    {2, {2, 116}},
    {4, {3, 115, 21, 118}},
    {4, {4, 114, 22, 99}},
    {4, {5, 113, 23, 98}},
    {6, {6, 112, 24, 97, 42, 119}},
    {6, {7, 111, 25, 96, 43, 78}},
    {6, {8, 125, 26, 95, 44, 77}},
    {6, {9, 109, 27, 94, 45, 76}},
    {5, {33, 92, 28, 93, 46}},
    {6, {54, 71, 29, 92, 47, 75}},
    {6, {74, 50, 30, 71, 48, 62}},
    {6, {94, 30, 31, 50, 49, 74}},
    {6, {93, 31, 52, 30, 50, 73}},
    {6, {92, 32, 72, 31, 51, 72}},
    {6, {71, 33, 71, 52, 52, 71}},
    {5, {50, 54, 50, 72, 53}},
    {2, {30, 74}},
    {2, {31, 94}},
}};
inline constexpr int kCirclingPairCount = 16;
inline constexpr std::array<std::array<uint8_t, 2>, kCirclingPairCount> kCirclingPairs = {{
    {30, 94}, {31, 93}, {32, 92}, {33, 71}, {54, 50}, {74, 30}, {94, 31}, {93, 32},
    {92, 33}, {71, 54}, {50, 74}, {51, 73}, {52, 72}, {53, 51}, {73, 52}, {72, 53},
}};

// These checks pin the boundaries of the built tables, so a change to a head list or a loop bound
// stops the build. The pulse peaks at 24 and ends after 88 values, the roll has its two-step peak,
// the snake's listed part ends at 126, and the stack's first row ends at place 21.
static_assert(kPulse[24] == 255 && kPulse[87] == 1 && kPulse[88] == 0 && kPulse[191] == 0);
static_assert(kRoll[0] == 8 && kRoll[55] == 255 && kRoll[56] == 255 && kRoll[111] == 8);
static_assert(kSnake[109] == 105 && kSnake[110] == kNoKey && kSnake[126] == 0);
static_assert(kStack[21] == kNoKey && kStack[22] == 21 && kStack[131] == kNoKey);

}  // namespace lighting
