#!/usr/bin/env python3
"""Writes the default data files of resources/DefaultData/.

The committed files are what the program reads; this script only documents how they were made
and can rebuild them after a change here. Run from anywhere: python3 scripts/gen_default_data.py
"""
import json
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "DefaultData")


def pack(t, p1, p2):
    return (t << 16) + (p1 << 8) + p2


def key(u):
    return (0x20, 0x00, u)


def mod(bits):
    return (0x20, bits, 0x00)


BLANK = (0x20, 0x00, 0x00)

# Factory code of every keyboard key position 0..169.
KEYBOARD_FACTORY = (
    [key(0x29)] + [key(u) for u in range(0x3A, 0x49)]                       # 0..15
    + [(0xA0, 0x1B, 0x00), (0xA0, 0x24, 0x00)]                              # 16, 17
    + [BLANK] * 3                                                           # 18..20
    + [key(0x35)] + [key(u) for u in range(0x1E, 0x28)]                     # 21..31
    + [key(0x2D), key(0x2E), key(0x2A)]                                     # 32..34
    + [key(u) for u in (0x49, 0x4A, 0x4B, 0x53, 0x54, 0x55, 0x56)]          # 35..41
    + [key(u) for u in (0x2B, 0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18,
                        0x0C, 0x12, 0x13, 0x2F, 0x30, 0x31)]                # 42..55
    + [key(u) for u in (0x4C, 0x4D, 0x4E, 0x5F, 0x60, 0x61, 0x32)]          # 56..62
    + [key(u) for u in (0x39, 0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D,
                        0x0E, 0x0F, 0x33, 0x34, 0x28)]                      # 63..75
    + [key(u) for u in (0x5C, 0x5D, 0x5E, 0x8A, 0x8B, 0x90, 0x91, 0x88)]    # 76..83
    + [mod(0x02)] + [key(u) for u in (0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10,
                                      0x36, 0x37, 0x38)] + [mod(0x20)]      # 84..95
    + [key(u) for u in (0x52, 0x59, 0x5A, 0x5B, 0x87, 0x89, 0x64, 0x85)] + [BLANK]  # 96..104
    + [mod(0x01), mod(0x08), mod(0x04), key(0x2C), mod(0x40), (0xA0, 0x01, 0x00),
       key(0x65), mod(0x10)]                                                # 105..112
    + [key(u) for u in (0x50, 0x51, 0x4F, 0x62, 0x63, 0x58, 0x57)]          # 113..119
    + [(0xD0, 0xA2, n) for n in range(1, 6)]                                # 120..124
    + [mod(0x80)]                                                           # 125
    + [BLANK] * 44                                                          # 126..169
)
assert len(KEYBOARD_FACTORY) == 170

MOUSE_FACTORY = [
    (0x10, 0x01, 0x00), (0x10, 0x02, 0x00), (0x10, 0x04, 0x00), (0x10, 0x10, 0x00),
    (0x10, 0x08, 0x00), (0x13, 0x01, 0x00), (0x13, 0x02, 0x00), (0x13, 0x03, 0x00),
    (0xA0, 0x1B, 0x00), (0x16, 0x90, 0x01), (0x14, 0x78, 0x02),
]

EQ_PRESETS = [
    [7, 11, 2, -3, -1, 4, 9, 12, 9, 5],
    [7, 11, 6, -3, -11, -1, 6, 13, 6, 13],
    [10, 4, 0, -3, -4, -3, -2, -1, 0, 0],
    [2, 1, -2, -3, -5, -7, 0, 4, 9, 8],
    [0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
    [7, 14, -13, -6, -1, 8, 13, 7, 2, 6],
    [14, 10, 4, 0, -4, -3, -1, 1, 2, 3],
    [2, 1, -2, -3, -5, -1, 7, 11, 15, 13],
    [8, 2, -4, -8, 1, 3, 8, 11, 14, 16],
    [-3, 4, 10, 0, -11, 3, 9, 13, 6, 0],
    [18, 14, 8, 2, -3, -6, -1, 2, 5, 6],
    [2, 1, -2, -4, -8, 4, 12, 16, 18, 15],
]


def key_list(codes):
    return [{"Assignment": pack(*c), "DefaultAssignment": pack(*c)} for c in codes]


def light_info(select_item, red, green, blue, multi=0):
    return {"SelectItem": select_item, "Light": 4, "Speed": 2, "Fx": 1, "MultiColor": multi,
            "Red": red, "Green": green, "Blue": blue, "ZZCCLedMode": 0, "CustomGroup": 0,
            "OldLedmode": 0}


def led_effects(modes):
    colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
    return [{"LEDREGMode": m, "LEDBrightness": 4, "LEDSpeed": 2, "LEDDirection": 1,
             "LEDMultiColor": 0, "red": colours[i % 4][0], "green": colours[i % 4][1],
             "blue": colours[i % 4][2]} for i, m in enumerate(modes)]


def profile(device):
    return {"profilename": "profile1", "profileUUID": "", "Device": [device]}


def keyboard():
    return profile({
        "KeyList": key_list(KEYBOARD_FACTORY),
        "LightInfo": light_info(1, 255, 0, 0, multi=1),
        "AudioLightInfo": {"AudioMode": 0, "BkColorR": 0, "BkColorG": 0, "BkColorB": 40,
                           "FgColorR": 255, "FgColorG": 0, "FgColorB": 0, "7ColorFlags": 1,
                           "ColorTypeFlags": 1},
        "SystemStages": {"Repeat": 20, "RepeatDelay": 1, "Key6Flag": 0, "PollingRate": 3,
                         "WFlag": 0, "WinFlag": 0},
        "CustomLightMode": {
            "CustomLightModeGroupIndex": 0,
            "LightColorInfo": [[{"Red": 255, "Green": 255, "Blue": 255, "Alpha": 255,
                                 "IsBright": 1} for _ in range(170)]],
        },
        "LightList": led_effects([1, 2, 5, 6]),
    })


def mouse():
    steps = [3, 7, 15, 31, 63]  # 400, 800, 1600, 3200, 6400 DPI at step 100 from 100
    colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (255, 0, 255)]
    stages = [{"StageActive": 1, "StageColorB": c[2], "StageColorG": c[1], "StageColorR": c[0],
               "StageXY": 0, "StageDPIX": s, "StageDPIY": s} for s, c in zip(steps, colours)]
    return profile({
        "KeyList": key_list(MOUSE_FACTORY),
        "LightInfo": light_info(0, 255, 0, 0),
        "DPIStages": {"StageActive": 1, "StageDPIs": stages},
        "SystemStages": {"DoubleClickTime": 500, "MouseSpeed": 10, "PointerPrecision": 1,
                         "ScorllPage": 0, "WheelScorlllinse": 3},
        "ReportStages": {"StageActive": 3},
        "CorrectInfo": [
            {"CorrectPixThresh": 2, "CorrectMinSq": 8, "CorrectSelect": 0, "CorrectName": "Light"},
            {"CorrectPixThresh": 4, "CorrectMinSq": 12, "CorrectSelect": 0, "CorrectName": "Medium"},
            {"CorrectPixThresh": 6, "CorrectMinSq": 16, "CorrectSelect": 0, "CorrectName": "Strong"},
        ],
        "LightList": led_effects([1, 2, 3, 4]),
    })


def mousepad():
    return profile({"LightInfo": light_info(0, 0, 128, 255), "LightList": led_effects([1, 2, 3])})


def headset():
    rows = [[0] * 10] + EQ_PRESETS  # row 0 is never used
    return profile({
        "LightInfo": light_info(0, 0, 255, 128),
        "LightList": led_effects([1, 2, 3]),
        "SystemSetStages": {"MagicEnable": 0, "MagicType": 0, "EqType": 0,
                            "CustomEqSeletIndex": 0, "MicInSelect": 1, "MicInValue": 80,
                            "MicMoniterSelect": 0, "MicMoniterValue": 50},
        "EQHzValueInfo": [[{"value": v} for v in row] for row in rows],
        "CustomEQHzValueInfo": [],
        "CustomEQNameInfo": [],
    })


# Keyboard modes 0..45: the language key of each position's name. The effect code of a keyboard
# mode is its position, so the two streamed modes 29 and 30 carry 0x1D and 0x1E. A name says what
# the keyboard's effect at that position shows: 7 is a still gradient over the columns, 9 key
# ripples, 14 ripples rising from below, 15 and 20 per-key breathing (15 at double speed), 22
# ripples from the corners, 24 a snake running along the rows and 28 turns the lights off.
KEYBOARD_MODES = [
    "light_off_text", "light_wave_text", "light_ripple_text", "light_spiral_text",
    "light_wheel_text", "light_static_text", "light_breath_text", "light_gradient_text",
    "light_reactive_text", "light_key_ripple_text", "light_flash_text", "light_rainbow_text",
    "light_spectrum_text", "light_stack_text", "light_rising_ripple_text", "light_key_breath_fast_text",
    "light_raindrop_text", "light_fireworks_text", "light_trail_text", "light_rise_text",
    "light_key_breath_text", "light_custom_text", "light_corner_ripple_text", "light_pulse_text",
    "light_snake_text", "light_reserved_25_text", "light_aurora_text", "light_neon_text",
    "light_lights_out_text", "light_music_text", "light_sound_level_text", "light_reserved_31_text",
    "light_reserved_32_text", "light_reserved_33_text", "light_reserved_34_text",
    "light_reserved_35_text", "light_reserved_36_text", "light_reserved_37_text",
    "light_reserved_38_text", "light_reserved_39_text", "light_colorful_wave_text",
    "light_scan_text", "light_rainbow_spin_text", "light_sweep_text", "light_reserved_44_text",
    "light_game_text",
]
assert len(KEYBOARD_MODES) == 46
HIDDEN_KEYBOARD_MODES = {25, 31, 32, 33, 34, 35, 36, 37, 38, 39, 44}

MOUSE_MODES = [  # (key, code)
    ("light_wave_text", 0x01), ("light_spectrum_text", 0x02), ("light_breath_text", 0x03),
    ("light_static_text", 0x04), ("light_reactive_text", 0x05), ("light_flow_text", 0x06),
    ("light_flash_text", 0x07), ("light_rainbow_text", 0x08), ("light_neon_text", 0x09),
    ("light_off_text", 0x00),
]

PAD_MODES = [  # (key, code, visible): positions follow the lighting panel's table
    ("light_wave_text", 0x01, True), ("light_spectrum_text", 0x02, True),
    ("light_breath_text", 0x03, True), ("light_static_text", 0x04, True),
    ("light_flash_text", 0x05, True), ("light_reserved_5_text", 0x06, False),
    ("light_reserved_6_text", 0x07, False), ("light_reserved_7_text", 0x08, False),
    ("light_off_text", 0x00, True),
]


def default_light():
    keyboard_modes = [{"LightName": name, "visible": i not in HIDDEN_KEYBOARD_MODES, "value": i}
                      for i, name in enumerate(KEYBOARD_MODES)]
    mouse_modes = [{"LightName": n, "visible": True, "value": c} for n, c in MOUSE_MODES]
    pad_modes = [{"LightName": n, "visible": v, "value": c} for n, c, v in PAD_MODES]
    return {
        # Indexed by model: 0 keyboard, 1 mouse, 2 mousepad, 3 headset.
        "DefaultLightName": [keyboard_modes, mouse_modes, pad_modes, pad_modes],
        "AreaLightName": [
            [{"LightName": "light_area_keys_text"}],
            [{"LightName": "light_area_logo_text"}, {"LightName": "light_area_wheel_text"}],
            [{"LightName": "light_area_edge_text"}],
            [{"LightName": "light_area_earcup_text"}],
        ],
    }


# Recoil patterns: (interval between shots in ms, vertical pull per bullet, sway amplitude).
GUNS = [
    (100, lambda b: 2 + min(b, 8) // 2 if b < 15 else 4, 1),   # rifle
    (70, lambda b: 1 + min(b, 6) // 2 if b < 20 else 2, 1),    # sub-machine gun
    (85, lambda b: 3 + min(b, 10) // 3, 2),                    # machine gun
    (150, lambda b: 5 if b < 3 else 3, 0),                     # marksman rifle
]


def shoot(gun):
    interval, pull, sway = GUNS[gun]
    events = []
    for b in range(30):
        x = int(round(sway * math.sin(b * 0.7)))
        x_dir = "down" if x < 0 else "up"          # down = to the left
        y = pull(b)
        delay = interval - 15                      # 10 ms press + 5 ms horizontal move
        events += [
            {"Action": "down", "Button": 1, "Delay": 10, "Type": 1},
            {"Action": "up", "Button": 1, "Delay": 0, "Type": 1},
            {"Action": x_dir, "Button": abs(x), "Delay": 5, "Type": 4},
            {"Action": "up", "Button": y, "Delay": delay, "Type": 5},  # up = downwards
            {"Action": x_dir, "Button": 0, "Delay": 0, "Type": 4},
            {"Action": "up", "Button": 0, "Delay": 0, "Type": 5},
        ]
    return {"Events": events}


def language():
    return {"Language": [
        {"Language_name": "Chinese", "Language_file": "lan_cn.xml", "Language_ID": 2052,
         "Language_text": "language_chinese_text"},
        {"Language_name": "English", "Language_file": "lan_en.xml", "Language_ID": 1033,
         "Language_text": "language_english_text"},
    ]}


def audio_file():
    info = {"nAudioStyle": 0}
    for n in range(1, 5):
        info["nStyleName%d" % n] = ""
    levels = [(9, 0, 0), (0, 9, 0), (0, 0, 9), (9, 9, 9)]
    for i, (r, g, b) in enumerate(levels):
        info["nStyleR%d" % i], info["nStyleG%d" % i], info["nStyleB%d" % i] = r, g, b
    return {"Device": {"AudioLightInfo": info}}


def color_options():
    presets = ["FFFF0000", "FFFF8000", "FFFFFF00", "FF80FF00", "FF00FF00", "FF00FF80",
               "FF00FFFF", "FF0080FF", "FF0000FF", "FF8000FF", "FFFF00FF", "FFFF0080",
               "FFFFFFFF", "FFC0C0C0", "FF808080", "FF404040", "FFFF8080", "FF80FF80",
               "FF8080FF", "FFFFC080"]
    return {"coloroptioninfo": {
        "palletDialogcoloroption": [{"color": c} for c in presets],
        "palletDialogcoloroption_selectitem": 0,
        "palletDialogcollectcoloroption": [{"color": "FF000000", "UserData": "0"}
                                           for _ in range(20)],
        "palletDialogcollectcoloroption_selectitem": 0,
    }}


def dump(value, indent=""):
    """JSON with small objects and arrays kept on one line."""
    compact = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if len(compact) + len(indent) <= 100 or not isinstance(value, (dict, list)):
        return compact
    inner = indent + "  "
    if isinstance(value, dict):
        items = ["%s%s: %s" % (inner, json.dumps(k, ensure_ascii=False), dump(v, inner))
                 for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + indent + "}"
    items = [inner + dump(v, inner) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + indent + "]"


def write(name, value):
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as out:
        out.write(dump(value) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    write("keyboard.Json", keyboard())
    write("mouse.Json", mouse())
    write("MousePad.Json", mousepad())
    write("HD.Json", headset())
    write("default_light.json", default_light())
    for gun in range(4):
        write("ShootData_%d.Shoot" % gun, shoot(gun))
    write("Language.config", language())
    write("AudioFile.json", audio_file())
    write("color_option_info.config", color_options())


if __name__ == "__main__":
    main()
