#!/usr/bin/env python3
"""Writes the device page layouts (XML/DeviceXml/*.xml) from the key geometry below.

Run from anywhere:  python3 resources/skin/tools/make_pages.py
The pages are generated because every key and LED of a device picture is a float button with its
own position; the rest of each page is written out here too so one file holds a page's design.
"""
import os
from xml.sax.saxutils import quoteattr

SKIN = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(SKIN, "XML", "DeviceXml")

# Colours (kept in step with tools/draw_skin.cpp).
TEXT = "#FFE9ECF2"
MUTED = "#FF8C93A4"
DIM = "#FF5B6273"
ACCENT = "#FF1FC8FF"
KEY_TEXT = "#FFC9CED8"

PAGE_WIDTH = 1000
PAGE_HEIGHT = 528


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        out.append("%s=%s" % (k.rstrip("_"), quoteattr(str(v))))
    return " ".join(out)


def sprite(file, w, h, i, corner=None, dest=None):
    s = "file='%s' source='%d,0,%d,%d'" % (file, w * i, w * (i + 1), h)
    if corner:
        s += " corner='%s'" % corner
    if dest:
        s += " dest='%s'" % dest
    return s


# ---------------------------------------------------------------------------- shared controls

def button(name, text, width, kind="ghost", height=30, **extra):
    file = "common/btn_primary.png" if kind == "primary" else "common/btn_ghost.png"
    color = "#FFFFFFFF" if kind == "primary" else TEXT
    return "<Button %s />" % attrs(
        name=name, text=text, resourcetext="true", width=width, height=height, font=8,
        textcolor=color, disabledtextcolor=DIM,
        normalimage=sprite(file, 32, 32, 0, "8,8,8,8"), hotimage=sprite(file, 32, 32, 1, "8,8,8,8"),
        pushedimage=sprite(file, 32, 32, 2, "8,8,8,8"), disabledimage=sprite(file, 32, 32, 3, "8,8,8,8"),
        **extra)


def radio(name, text, width, group, selected=False, **extra):
    return "<Option %s />" % attrs(
        name=name, text=text, resourcetext="true", width=width, height=22, group=group,
        selected="true" if selected else None, font=8, textcolor=MUTED, selectedtextcolor=TEXT,
        hottextcolor=TEXT, disabledtextcolor=DIM, textpadding="24,0,0,0",
        normalimage=sprite("common/radio.png", 18, 18, 0, dest="0,2,18,20"),
        hotimage=sprite("common/radio.png", 18, 18, 1, dest="0,2,18,20"),
        selectedimage=sprite("common/radio.png", 18, 18, 2, dest="0,2,18,20"),
        selectedhotimage=sprite("common/radio.png", 18, 18, 3, dest="0,2,18,20"), **extra)


def check(name, text, width, selected=False, **extra):
    return "<CheckBox %s />" % attrs(
        name=name, text=text, resourcetext="true", width=width, height=22,
        selected="true" if selected else None, font=8, textcolor=MUTED, selectedtextcolor=TEXT,
        hottextcolor=TEXT, disabledtextcolor=DIM, textpadding="24,0,0,0",
        normalimage=sprite("common/check.png", 18, 18, 0, dest="0,2,18,20"),
        hotimage=sprite("common/check.png", 18, 18, 1, dest="0,2,18,20"),
        selectedimage=sprite("common/check.png", 18, 18, 2, dest="0,2,18,20"),
        selectedhotimage=sprite("common/check.png", 18, 18, 3, dest="0,2,18,20"), **extra)


def slider(name, minimum, maximum, value, width=None, thumb="common/thumb.png", **extra):
    thumb_normal = sprite(thumb, 18, 18, 0) if thumb == "common/thumb.png" else thumb
    thumb_hot = sprite(thumb, 18, 18, 1) if thumb == "common/thumb.png" else thumb
    return "<Slider %s />" % attrs(
        name=name, width=width, height=20, min=minimum, max=maximum, value=value, thumbsize="18,18",
        bkimage="file='common/track.png' corner='3,3,3,3' dest='0,7,10000,13'",
        foreimage="file='common/track_fill.png' corner='3,3,3,3' dest='0,7,10000,13'",
        thumbimage=thumb_normal, thumbhotimage=thumb_hot, thumbpushedimage=thumb_hot, **extra)


def label(text, width=None, height=20, font=8, color=MUTED, resource=True, **extra):
    return "<Label %s />" % attrs(text=text, resourcetext="true" if resource else None, width=width,
                                  height=height, font=font, textcolor=color, **extra)


def heading(text, width=None):
    return label(text, width=width, height=20, font=8, color=MUTED)


def card(name, body, width=None, inset="16,12,16,12", childpadding=8, height=None, **extra):
    return "<VerticalLayout %s>\n%s\n</VerticalLayout>" % (
        attrs(name=name, width=width, height=height, inset=inset, childpadding=childpadding,
              bkimage="file='common/card.png' corner='10,10,10,10'", **extra), "\n".join(body))


def placeholder(name, note):
    """An editor panel that a later layout fills; a named, empty card."""
    return "<!-- %s -->\n<VerticalLayout %s />" % (note, attrs(
        name=name, bkimage="file='common/card.png' corner='10,10,10,10'"))


def row(body, height=22, childpadding=12, **extra):
    return "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
        attrs(height=height, childpadding=childpadding, childvalign="center", **extra), "\n".join(body))


def edit(name, width, text="", **extra):
    return "<Edit %s />" % attrs(
        name=name, text=text, width=width, height=28, font=8, textcolor=TEXT, nativebkcolor="#FF12151A",
        textpadding="8,0,8,0", normalimage=sprite("common/field.png", 32, 32, 0, "7,7,7,7"),
        hotimage=sprite("common/field.png", 32, 32, 1, "7,7,7,7"),
        focusedimage=sprite("common/field.png", 32, 32, 2, "7,7,7,7"),
        disabledimage=sprite("common/field.png", 32, 32, 3, "7,7,7,7"), **extra)


def key_button(name, light, x, y, w, h, text="", visible=True, font=9, tip=None):
    return "<DeviceKeyButton %s />" % attrs(
        name=name, userdata=light, float="true", pos="%d,%d,%d,%d" % (x, y, x + w, y + h),
        visible=None if visible else "false", text=text, font=font, align="center", textcolor=KEY_TEXT,
        hottextcolor="#FFFFFFFF", tooltip=tip,
        normalimage=sprite("kb/keycap.png", 32, 32, 0, "7,7,7,7"),
        hotimage=sprite("kb/keycap.png", 32, 32, 1, "7,7,7,7"),
        pushedimage=sprite("kb/keycap.png", 32, 32, 2, "7,7,7,7"),
        disabledimage=sprite("kb/keycap.png", 32, 32, 3, "7,7,7,7"),
        lightimage="file='kb/key_light.png' corner='8,8,8,8'",
        keysetimage="file='kb/key_set.png' corner='12,12,12,12'",
        keyunsetimage="file='kb/key_unset.png' corner='12,12,12,12'")


def led_button(name, light, cx, cy, size=16, visible=True, tip=None):
    half = size // 2
    return "<DeviceKeyButton %s />" % attrs(
        name=name, userdata=light, float="true",
        pos="%d,%d,%d,%d" % (cx - half, cy - half, cx - half + size, cy - half + size),
        visible=None if visible else "false", tooltip=tip, resourcetext="true" if tip else None,
        normalimage="file='dev/led.png'", lightimage="file='dev/led_light.png'")


def spot_button(name, x, y, w, h, text, light=None, font=9):
    """A mouse button: a numbered badge placed on the picture."""
    return "<DeviceKeyButton %s />" % attrs(
        name=name, userdata=light, float="true", pos="%d,%d,%d,%d" % (x, y, x + w, y + h),
        text=text, font=font, textcolor=TEXT, hottextcolor="#FFFFFFFF",
        normalimage=sprite("dev/badge.png", 24, 24, 0, "11,11,11,11"),
        hotimage=sprite("dev/badge.png", 24, 24, 1, "11,11,11,11"),
        pushedimage=sprite("dev/badge.png", 24, 24, 2, "11,11,11,11"),
        disabledimage=sprite("dev/badge.png", 24, 24, 3, "11,11,11,11"),
        keysetimage="file='kb/key_set.png' corner='12,12,12,12'")


# ---------------------------------------------------------------------------- keyboard geometry

KEY_UNIT = 30
KEY_GAP = 4
PANEL_PAD = 16

# (index, legend, x, y, w, h) in key units; x from the left edge of the macro-key column, y from
# the function row. The key matrix used by the lighting effects names the same indices.
KEYS = [(0, "Esc", 1.5, 0, 1, 1)]
for i in range(4):
    KEYS.append((1 + i, "F%d" % (i + 1), 3.5 + i, 0, 1, 1))
for i in range(4):
    KEYS.append((5 + i, "F%d" % (i + 5), 8.0 + i, 0, 1, 1))
for i in range(4):
    KEYS.append((9 + i, "F%d" % (i + 9), 12.5 + i, 0, 1, 1))
KEYS += [(13, "PrtSc", 17, 0, 1, 1), (14, "ScrLk", 18, 0, 1, 1), (15, "Pause", 19, 0, 1, 1),
         (16, "GM", 22.5, 0, 1, 1), (17, "LED", 23.5, 0, 1, 1)]
# Number row.
KEYS.append((21, "`", 1.5, 1.5, 1, 1))
for i, ch in enumerate("1234567890"):
    KEYS.append((22 + i, ch, 2.5 + i, 1.5, 1, 1))
KEYS += [(32, "-", 12.5, 1.5, 1, 1), (33, "=", 13.5, 1.5, 1, 1), (34, "Backspace", 14.5, 1.5, 2, 1),
         (35, "Ins", 17, 1.5, 1, 1), (36, "Home", 18, 1.5, 1, 1), (37, "PgUp", 19, 1.5, 1, 1),
         (38, "Num", 20.5, 1.5, 1, 1), (39, "/", 21.5, 1.5, 1, 1), (40, "*", 22.5, 1.5, 1, 1),
         (41, "-", 23.5, 1.5, 1, 1)]
# Top letter row.
KEYS.append((42, "Tab", 1.5, 2.5, 1.5, 1))
for i, ch in enumerate("QWERTYUIOP[]"):
    KEYS.append((43 + i, ch, 3.0 + i, 2.5, 1, 1))
KEYS += [(55, "\\", 15.0, 2.5, 1.5, 1), (56, "Del", 17, 2.5, 1, 1), (57, "End", 18, 2.5, 1, 1),
         (58, "PgDn", 19, 2.5, 1, 1), (59, "7", 20.5, 2.5, 1, 1), (60, "8", 21.5, 2.5, 1, 1),
         (61, "9", 22.5, 2.5, 1, 1), (119, "+", 23.5, 2.5, 1, 2)]
# Home row.
KEYS.append((63, "Caps", 1.5, 3.5, 1.75, 1))
for i, ch in enumerate("ASDFGHJKL;'"):
    KEYS.append((64 + i, ch, 3.25 + i, 3.5, 1, 1))
KEYS += [(75, "Enter", 14.25, 3.5, 2.25, 1), (76, "4", 20.5, 3.5, 1, 1), (77, "5", 21.5, 3.5, 1, 1),
         (78, "6", 22.5, 3.5, 1, 1)]
# Bottom letter row.
KEYS.append((84, "Shift", 1.5, 4.5, 2.25, 1))
for i, ch in enumerate("ZXCVBNM,./"):
    KEYS.append((85 + i, ch, 3.75 + i, 4.5, 1, 1))
KEYS += [(95, "Shift", 13.75, 4.5, 2.75, 1), (96, "\u2191", 18, 4.5, 1, 1), (97, "1", 20.5, 4.5, 1, 1),
         (98, "2", 21.5, 4.5, 1, 1), (99, "3", 22.5, 4.5, 1, 1), (118, "Ent", 23.5, 4.5, 1, 2)]
# Space row.
KEYS += [(105, "Ctrl", 1.5, 5.5, 1.25, 1), (106, "Win", 2.75, 5.5, 1.25, 1), (107, "Alt", 4.0, 5.5, 1.25, 1),
         (108, "", 5.25, 5.5, 6.0, 1), (109, "Alt", 11.25, 5.5, 1, 1), (125, "Win", 12.25, 5.5, 1, 1),
         (110, "Fn", 13.25, 5.5, 1, 1), (111, "Menu", 14.25, 5.5, 1, 1), (112, "Ctrl", 15.25, 5.5, 1.25, 1),
         (113, "\u2190", 17, 5.5, 1, 1), (114, "\u2193", 18, 5.5, 1, 1), (115, "\u2192", 19, 5.5, 1, 1),
         (116, "0", 20.5, 5.5, 2, 1), (117, ".", 22.5, 5.5, 1, 1)]
# Macro keys on the left.
for i in range(5):
    KEYS.append((120 + i, "G%d" % (i + 1), 0, 1.5 + i, 1, 1))

KEYBOARD_KEYS = 170
KEYBOARD_UNITS_W = 24.5
KEYBOARD_UNITS_H = 6.5


def keyboard_panel():
    width = int(KEYBOARD_UNITS_W * KEY_UNIT) + 2 * PANEL_PAD
    height = int(KEYBOARD_UNITS_H * KEY_UNIT) + 2 * PANEL_PAD
    placed = {k[0]: k for k in KEYS}
    assert len(placed) == len(KEYS), "a key index is placed twice"
    lines = []
    for index in range(KEYBOARD_KEYS):
        if index in placed:
            _, legend, x, y, w, h = placed[index]
            px = PANEL_PAD + round(x * KEY_UNIT) + KEY_GAP // 2
            py = PANEL_PAD + round(y * KEY_UNIT) + KEY_GAP // 2
            pw = round(w * KEY_UNIT) - KEY_GAP
            ph = round(h * KEY_UNIT) - KEY_GAP
            font = 10 if len(legend) > 4 else 9
            lines.append(key_button("key_%d" % index, "light_%d" % index, px, py, pw, ph, legend, font=font))
        else:
            # Positions the keyboard's firmware knows but this model has no key for.
            lines.append(key_button("key_%d" % index, "light_%d" % index, 0, 0, 26, 26, visible=False))
    return width, height, lines


# ---------------------------------------------------------------------------- page frame

def function_tabs(pages):
    """The page's function area: "device_function_switch" with the key-function tab as page 0."""
    return "<TabLayout %s>\n%s\n</TabLayout>" % (attrs(name="device_function_switch", selectedid=0),
                                                 "\n".join(pages))


def key_function_tabs(pages):
    return "<TabLayout %s>\n%s\n</TabLayout>" % (attrs(name="device_key_function_switch", selectedid=0),
                                                 "\n".join(pages))


def page(tag, name, comment, panel_name, panel_rect, panel_body, picture_room, function_area,
         panel_bk=None, page_extra=None):
    x, y, w, h = panel_rect
    panel = "<SelectPanel %s>\n%s\n</SelectPanel>" % (attrs(
        name=panel_name, float="true", pos="%d,%d,%d,%d" % (x, y, x + w, y + h), bkimage=panel_bk),
        "\n".join(panel_body))
    body = "\n".join([
        "<VerticalLayout %s>" % attrs(name=name + "_body", inset="16,10,16,14", childpadding=10),
        "<!-- Profile strip with the function tabs (profile panel layout) -->",
        "<HorizontalLayout %s />" % attrs(name="DeviceProfileItem", height=44),
        "<Control %s />" % attrs(name=name + "_picture_room", height=picture_room),
        function_area,
        "</VerticalLayout>",
    ])
    return "\n".join([
        '<?xml version="1.0" encoding="utf-8"?>',
        "<!-- %s -->" % comment,
        "<%s %s>" % (tag, attrs(name=name, **(page_extra or {}))),
        "<!-- The device picture: a direct child of the page, drawn over the room the body leaves for it -->",
        panel,
        body,
        "</%s>" % tag,
        "",
    ])


# ---------------------------------------------------------------------------- keyboard page

def keyboard_system_page():
    rates = ["polling_rate_125", "polling_rate_250", "polling_rate_500", "polling_rate_1000"]
    report = card("kb_report_card", [
        heading("system_report_rate_text"),
        row([radio("polling_rate_option_%d" % i, t, 80, "kb_polling_rate", i == 3) for i, t in enumerate(rates)], childpadding=8),
        "<Control height=\"2\" />",
        heading("system_key_options_text"),
        row([check("winlockflag_option", "winlock_option_text", 170), check("6flag_option", "key6_option_text", 170)], childpadding=8),
        row([check("wflag_option", "wflag_option_text", 348)]),
    ], width=380)
    delays = card("kb_repeat_card", [
        row([heading("repeat_rate_text"), label("repeat_rate_slow_text", 36, font=9, color=DIM, align="right"),
             slider("repeat_rate_slider", 0, 100, 50, width=120), label("repeat_rate_fast_text", 36, font=9, color=DIM)],
            height=22, childpadding=6),
        label("Repeat_Delay_Time", None, font=8, color=MUTED, name="repeat_delay_time_label1"),
        row([radio("repeat_delay_check_%d" % i, "repeat_delay_%d_text" % i, 70, "kb_repeat_delay", i == 1) for i in range(4)], childpadding=6),
        row([
            "<RichEdit %s />" % attrs(name="repeat_input_richedit", height=30, font=8, textcolor=TEXT, tooltip="Repeat_input_text",
                                     resourcetext="true", nativebkcolor="#FF12151A", textpadding="8,6,8,6",
                                     normalimage=sprite("common/field.png", 32, 32, 0, "7,7,7,7"),
                                     hotimage=sprite("common/field.png", 32, 32, 1, "7,7,7,7"),
                                     focusedimage=sprite("common/field.png", 32, 32, 2, "7,7,7,7")),
            button("reset_repeat_btn", "reset_repeat_text", 72),
        ], height=30, childpadding=8),
    ])
    extra = card("kb_device_card", [
        heading("system_device_text"),
        button("windowdeviceset_0", "keyboard_properties_text", 188),
        "<Control />",
        "<Text %s />" % attrs(text="default_hint_text", resourcetext="true", height=34, font=9, textcolor=DIM),
        button("default_btn", "default_btn_text", 188, kind="primary"),
    ], width=220)
    return "<!-- System settings -->\n<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
        attrs(name="keyboard_system_page", childpadding=12), "\n".join([report, delays, extra]))


def keyboard_page():
    width, height, keys = keyboard_panel()
    x = (PAGE_WIDTH - width) // 2
    y = 10 + 44 + 10
    key_area = key_function_tabs([
        placeholder("LightControlItem", "Lighting editor (lighting panel layout)"),
        placeholder("KeySetControlItem", "Key assignment editor (key assignment layout)"),
        "<Control name=\"keyboard_key_function_spare\" />",
    ])
    area = function_tabs([
        key_area,
        placeholder("MacroControlItem", "Macro editor (macro panel layout)"),
        "<Control name=\"keyboard_function_spare\" />",
        keyboard_system_page(),
    ])
    return page("TarvolenKeyboardDevice", "keyboard_device_page",
                "Keyboard page: the key picture with its 170 key buttons (key_N, user data light_N; keys this "
                "model lacks stay hidden) above the function area. Generated by tools/make_pages.py.",
                "keyboard_device_key_light", (x, y, width, height), keys, height, area,
                panel_bk="file='kb/body.png' corner='18,18,18,18'")


def main():
    os.makedirs(OUT, exist_ok=True)
    pages = {
        "keyboarddevice.xml": keyboard_page(),
    }
    for name, text in pages.items():
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
