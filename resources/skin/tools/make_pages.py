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
PANELS = os.path.join(SKIN, "XML", "CustomControlXML")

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


def radio(name, text, width, group, selected=False, resource=True, **extra):
    return "<Option %s />" % attrs(
        name=name, text=text, resourcetext="true" if resource else None, width=width, height=22, group=group,
        selected="true" if selected else None, font=8, textcolor=MUTED, selectedtextcolor=TEXT,
        hottextcolor=TEXT, disabledtextcolor=DIM, textpadding="24,0,0,0", align="left",
        normalimage=sprite("common/radio.png", 18, 18, 0, dest="0,2,18,20"),
        hotimage=sprite("common/radio.png", 18, 18, 1, dest="0,2,18,20"),
        selectedimage=sprite("common/radio.png", 18, 18, 2, dest="0,2,18,20"),
        selectedhotimage=sprite("common/radio.png", 18, 18, 3, dest="0,2,18,20"), **extra)


def check(name, text, width, selected=False, **extra):
    return "<CheckBox %s />" % attrs(
        name=name, text=text, resourcetext="true", width=width, height=22,
        selected="true" if selected else None, font=8, textcolor=MUTED, selectedtextcolor=TEXT,
        hottextcolor=TEXT, disabledtextcolor=DIM, textpadding="24,0,0,0", align="left",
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


# Editor panels the main window builds from a layout of their own (its composite classes): the
# page names the class, the panel layout file holds the controls.
COMPOSITE_PANELS = {
    "KeySetControlItem": ("KeySetControlUI", "KeySetControl.xml"),
    "LightControlItem": ("LightSetControlUI", "LightControl.xml"),
    "MacroControlItem": ("MacroSetControlUI", "MacroControl.xml"),
    "ShootControlItem": ("ShootKeySetControlUI", "ShootControl.xml"),  # root: ShootControl
    "Voice6533ControlItem": ("Voice6533SetControlUI", "Voice6533Control.xml"),
    "MagicControlItem": ("MagicSetControlUI", "MagicControl.xml"),
    "VirtualSetControlItem": ("VirtualSetControlUI", "VirtualSet.xml"),
}


def placeholder(name, note):
    """An editor panel: its composite element once the panel's layout exists, else a named,
    empty card that a later layout fills."""
    composite = COMPOSITE_PANELS.get(name)
    if composite and os.path.exists(os.path.join(PANELS, composite[1])):
        return "<!-- %s -->\n<%s %s />" % (note, composite[0], attrs(name=name))
    return "<!-- %s -->\n<HorizontalLayout %s />" % (note, attrs(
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


def combo(name, width, items=(), **extra):
    """A drop list; items are (language key, user data or None)."""
    rows = "\n".join("<ListLabelElement %s />" % attrs(text=text, resourcetext="true", userdata=data)
                     for text, data in items)
    return "<Combo %s>%s</Combo>" % (attrs(
        name=name, width=width, height=28, font=8, textcolor=TEXT, textpadding="10,0,26,0",
        itemtextcolor=KEY_TEXT, itemhotbkcolor="#FF2A2F3A", itemselectedbkcolor="#FF2F3D5C",
        itemselectedtextcolor="#FFFFFFFF", itembkcolor="#FF1C1F26", itemtextpadding="10,0,0,0",
        dropbkcolor="#FF1C1F26", dropbordercolor="#FF2A2F3A", visibleitems=8,
        normalimage=sprite("common/field.png", 32, 32, 0, "7,7,7,7"),
        hotimage=sprite("common/field.png", 32, 32, 1, "7,7,7,7"),
        pushedimage=sprite("common/field.png", 32, 32, 2, "7,7,7,7"),
        disabledimage=sprite("common/field.png", 32, 32, 3, "7,7,7,7"),
        foreimage=sprite("common/chevron.png", 12, 12, 0, dest="%d,8,%d,20" % (width - 20, width - 8)),
        **extra), ("\n" + rows + "\n") if rows else "")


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

KEY_UNIT = 31
KEY_GAP = 3
PANEL_PAD = 16

# (index, legend, x, y, w, h) in key units; x from the left edge of the macro-key column, y from
# the function row. Every key sits in the row of the lighting key matrix that names it, in the
# matrix's column order (the GM key above the numpad's plus, the FX key beside the arrow block).
KEYS = [(0, "Esc", 1.5, 0, 1, 1)]
for i in range(4):
    KEYS.append((1 + i, "F%d" % (i + 1), 3.5 + i, 0, 1, 1))
for i in range(4):
    KEYS.append((5 + i, "F%d" % (i + 5), 8.0 + i, 0, 1, 1))
for i in range(4):
    KEYS.append((9 + i, "F%d" % (i + 9), 12.5 + i, 0, 1, 1))
KEYS += [(13, "Prt", 17, 0, 1, 1), (14, "Scr", 18, 0, 1, 1), (15, "Brk", 19, 0, 1, 1)]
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
         (61, "9", 22.5, 2.5, 1, 1), (16, "GM", 23.5, 2.5, 1, 1)]
# Home row.
KEYS.append((63, "Caps", 1.5, 3.5, 1.75, 1))
for i, ch in enumerate("ASDFGHJKL;'"):
    KEYS.append((64 + i, ch, 3.25 + i, 3.5, 1, 1))
KEYS += [(75, "Enter", 14.25, 3.5, 2.25, 1), (17, "FX", 19, 3.5, 1, 1), (76, "4", 20.5, 3.5, 1, 1),
         (77, "5", 21.5, 3.5, 1, 1), (78, "6", 22.5, 3.5, 1, 1), (119, "+", 23.5, 3.5, 1, 1)]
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
            font = 10 if len(legend) > 3 else 9
            lines.append(key_button("key_%d" % index, "light_%d" % index, px, py, pw, ph, legend, font=font))
        else:
            # Positions the keyboard's firmware knows but this model has no key for.
            lines.append(key_button("key_%d" % index, "light_%d" % index, 0, 0, 26, 26, visible=False))
    return width, height, lines


# ---------------------------------------------------------------------------- profile strip

# The function tab options in the order of the device's function pages 1..8.
FUNCTION_TABS = [
    ("deng_Op_tab", "function_tab_light_text"),
    ("key_Op_tab", "function_tab_key_text"),
    ("macro_Op_tab", "function_tab_macro_text"),
    ("system_Op_tab", "function_tab_system_text"),
    ("cursor_Op_tab", "function_tab_cursor_text"),
    ("6533_voice_Op_tab", "function_tab_voice_text"),
    ("magic_Op_tab", "function_tab_magic_text"),
    ("Virtual7.1_Op_tab", "function_tab_virtual_text"),
]
# The tabs each kind of page offers: the three headset audio tabs are off unless a page turns
# them on; the keyboard has no pointer tab, the mousepad only lighting.
HEADSET_TABS = {"6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}
# On a mouse the seventh function page is the recoil editor: its tab is shown with its own caption.
TAB_TEXTS = {"mouse": {"magic_Op_tab": "function_tab_recoil_text"}}
SHOWN_TABS = {
    "keyboard": {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab"},
    "mouse": {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab", "magic_Op_tab"},
    "mousepad": {"deng_Op_tab"},
    "headset": {"deng_Op_tab"} | HEADSET_TABS,
}


def function_tab(name, text, group, shown, selected):
    pill = "common/tab_pill.png"
    return "<Option %s />" % attrs(
        name=name, text=text, resourcetext="true", width=88, height=32, group=group,
        selected="true" if selected else None, visible=None if shown else "false", font=0,
        textcolor=MUTED, hottextcolor=TEXT, selectedtextcolor=TEXT, disabledtextcolor=DIM, align="center",
        hotimage=sprite(pill, 32, 32, 1, "8,8,8,8"), selectedimage=sprite(pill, 32, 32, 0, "8,8,8,8"),
        selectedhotimage=sprite(pill, 32, 32, 0, "8,8,8,8"))


# The profile commands of the strip's menu: (control, language key, width).
PROFILE_COMMANDS = [
    ("device_profile_edit_save_btn", "profile_save_name_text", 48),
    ("device_add_btn", "profile_add_text", 28),
    ("device_sub_btn", "profile_sub_text", 28),
    ("device_copy_btn", "profile_copy_text", 48),
    ("device_import_btn", "profile_import_text", 56),
    ("device_export_btn", "profile_export_text", 56),
    ("device_reset_btn", "profile_reset_text", 52),
]


def profile_strip(kind):
    """The profile panel: the profile list, the menu button, and either the function tab options
    or the profile command menu ("profile_menu_layout", hidden until the menu button shows it)."""
    group = "%s_function_tab" % kind
    texts = TAB_TEXTS.get(kind, {})
    tabs = [function_tab(name, texts.get(name, text), group, name in SHOWN_TABS[kind], i == 0)
            for i, (name, text) in enumerate(FUNCTION_TABS)]
    menu = [edit("device_profile_name_edit", 110, maxchar=64)]
    menu += [button(name, text, width, height=28) for name, text, width in PROFILE_COMMANDS]
    return "\n".join([
        "<!-- Profile panel: profile list, command menu and function tabs -->",
        "<DeviceProfileUI %s>" % attrs(name="DeviceProfileItem", height=44, inset="6,6,6,6", childpadding=4,
                                       childvalign="center",
                                       bkimage="file='common/card.png' corner='10,10,10,10'"),
        combo("device_profile_combo", 150),
        button("device_profile_menu_btn", "profile_menu_text", 28, height=28),
        "<HorizontalLayout %s>" % attrs(name="profile_tab_layout", childpadding=4),
        "\n".join(tabs),
        "</HorizontalLayout>",
        "<HorizontalLayout %s>" % attrs(name="profile_menu_layout", childpadding=4, visible="false"),
        "\n".join(menu),
        "</HorizontalLayout>",
        "</DeviceProfileUI>",
    ])


# ---------------------------------------------------------------------------- page frame

def function_tabs(pages):
    """The page's function area: "device_function_switch" with the key-function tab as page 0."""
    return "<TabLayout %s>\n%s\n</TabLayout>" % (attrs(name="device_function_switch", selectedid=0),
                                                 "\n".join(pages))


def key_function_tabs(pages):
    return "<TabLayout %s>\n%s\n</TabLayout>" % (attrs(name="device_key_function_switch", selectedid=0),
                                                 "\n".join(pages))


def page(kind, tag, name, comment, panel_name, panel_rect, panel_body, picture_room, function_area,
         panel_bk=None, page_extra=None):
    x, y, w, h = panel_rect
    panel = "<SelectPanel %s>\n%s\n</SelectPanel>" % (attrs(
        name=panel_name, float="true", pos="%d,%d,%d,%d" % (x, y, x + w, y + h), bkimage=panel_bk),
        "\n".join(panel_body))
    body = "\n".join([
        "<VerticalLayout %s>" % attrs(name=name + "_body", inset="16,10,16,14", childpadding=10),
        profile_strip(kind),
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


def key_info_list():
    """The list of every key with what it is assigned to; the page fills its rows (key name 200
    wide, assignment 180 wide, 25 high)."""
    return "<List %s />" % attrs(
        name="device_setkeyinfo_list", header="hidden", vscrollbar="true", inset="0,0,4,0",
        itemlinecolor="#FF222731", itemhotbkcolor="#FF1C2029", itemtextpadding="8,0,0,0",
        vscrollbarstyle='thickness="6" linesize="25" trackcolor="#00000000" thumbcolor="#FF2A2F3A" '
                        'thumbhotcolor="#FF3A4150"')


def key_assignment_page():
    info = card("kb_keyinfo_card", [heading("key_info_text"), key_info_list()], width=420,
                inset="14,10,8,10", childpadding=6)
    return "<!-- Key assignments -->\n<HorizontalLayout %s>\n%s\n%s\n</HorizontalLayout>" % (
        attrs(name="keyboard_key_assign_page", childpadding=12),
        placeholder("KeySetControlItem", "Key assignment editor (key assignment layout)"), info)


def keyboard_page():
    width, height, keys = keyboard_panel()
    x = (PAGE_WIDTH - width) // 2
    y = 10 + 44 + 10
    key_area = key_function_tabs([
        placeholder("LightControlItem", "Lighting editor (lighting panel layout)"),
        key_assignment_page(),
        "<Control name=\"keyboard_key_function_spare\" />",
    ])
    area = function_tabs([
        key_area,
        placeholder("MacroControlItem", "Macro editor (macro panel layout)"),
        "<Control name=\"keyboard_function_spare\" />",
        keyboard_system_page(),
    ])
    return page("keyboard", "TarvolenKeyboardDevice", "keyboard_device_page",
                "Keyboard page: the key picture with its 170 key buttons (key_N, user data light_N; keys this "
                "model lacks stay hidden) above the function area. Generated by tools/make_pages.py.",
                "keyboard_device_key_light", (x, y, width, height), keys, height, area,
                panel_bk="file='kb/body.png' corner='18,18,18,18'")



def side_page(kind, tag, name, comment, panel_name, panel_size, panel_body, function_area, panel_bk, hint=None,
              page_extra=None):
    """A page with the picture in a left column and the function area on the right."""
    pw, ph = panel_size
    x, y = 16, 10 + 44 + 10
    panel = "<SelectPanel %s>\n%s\n</SelectPanel>" % (attrs(
        name=panel_name, float="true", pos="%d,%d,%d,%d" % (x, y, x + pw, y + ph), bkimage=panel_bk),
        "\n".join(panel_body))
    column = ["<VerticalLayout %s>" % attrs(name=name + "_picture_column", width=pw, childpadding=6),
              "<Control %s />" % attrs(name=name + "_picture_room", height=ph)]
    if hint:
        column.append(hint)
    column.append("</VerticalLayout>")
    body = "\n".join([
        "<VerticalLayout %s>" % attrs(name=name + "_body", inset="16,10,16,14", childpadding=10),
        profile_strip(kind),
        "<HorizontalLayout %s>" % attrs(name=name + "_main", childpadding=12),
        "\n".join(column),
        function_area,
        "</HorizontalLayout>",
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


def ring_points(cx, cy, rx, ry, start, stop, count):
    import math
    points = []
    for i in range(count):
        a = math.radians(start + (stop - start) * i / (count - 1))
        points.append((round(cx + rx * math.cos(a)), round(cy + ry * math.sin(a))))
    return points


# ---------------------------------------------------------------------------- mouse page

# (index, legend, centre x, centre y) on the 300 × 420 picture; the body picture spans 40..260 × 20..320.
MOUSE_BUTTONS = [
    (0, "L", 104, 92), (1, "R", 196, 92), (2, "M", 150, 54), (3, "4", 46, 140), (4, "5", 46, 168),
    (5, "+", 150, 150), (6, "\u2212", 150, 178), (7, "DPI", 150, 268), (8, "GM", 196, 214),
    (9, "S", 46, 112), (10, "F", 104, 42),
]


def mouse_panel():
    width, height = 300, 420
    lines = []
    for index, legend, cx, cy in MOUSE_BUTTONS:
        w = 24 if len(legend) <= 2 else 38
        lines.append(spot_button("key_%d" % index, cx - w // 2, cy - 12, w, 24, legend, font=9 if len(legend) <= 2 else 10))
    for i, (cx, cy) in enumerate(ring_points(150, 168, 100, 150, 10, 170, 15)):
        lines.append(led_button("light_%d" % i, "light_%d" % i, cx, cy, size=14))
    lines.append("<DeviceKeyButton %s />" % attrs(
        name="logo", float="true", pos="130,216,170,256", tooltip="mouse_logo_tip", resourcetext="true",
        normalimage="file='dev/logo_mark.png'", lightimage="file='dev/logo_light.png'"))
    return width, height, lines


def dpi_stage_row(i):
    n = str(i)
    return "\n".join([
        "<HorizontalLayout %s>" % attrs(name="DPI_stage_row_" + n, height=34, childpadding=10, childvalign="center"),
        check("DPI_enable_check_" + n, "", 22, selected=True, tooltip="dpi_enable_tip"),
        "<HorizontalLayout %s>" % attrs(name="DPI_layout_" + n, height=34, childpadding=10, childvalign="center"),
        radio("DPI_select_check_" + n, "dpi_stage_%d_text" % (i + 1), 86, "ms_dpi_stage", i == 0, tooltip="dpi_stage_tip"),
        slider("DPI_slider_" + n, 0, 100, [8, 16, 32, 64, 100][i],
               thumb="Control/SliderBar1_Thumb.png" if i == 0 else "Control/SliderBar2_Thumb.png"),
        edit("DPI_edit_" + n, 68, text=str([800, 1600, 3200, 6400, 10000][i]), numberonly="true", align="center"),
        "<Button %s />" % attrs(name="DPI_color_option_" + n, width=26, height=18, bkcolor=
                                ["#FFFF3B5C", "#FF1FC8FF", "#FF3DD68C", "#FFF5B83D", "#FF7C5CFF"][i],
                                borderround="6,6", bordersize=1, bordercolor="#FF3A4150", tooltip="dpi_color_tip",
                                resourcetext="true"),
        "</HorizontalLayout>",
        "</HorizontalLayout>",
    ])


def mouse_cursor_page():
    stages = card("ms_dpi_card", [heading("mouse_dpi_text")] + [dpi_stage_row(i) for i in range(5)], childpadding=4)
    rates = ["polling_rate_125", "polling_rate_250", "polling_rate_500", "polling_rate_1000", "polling_rate_2000"]
    report = card("ms_report_card", [
        heading("mouse_report_rate_text"),
        row([radio("polling_rate_option_%d" % i, t, 92, "ms_polling_rate", i == 3) for i, t in enumerate(rates)], childpadding=8),
    ], height=76)
    return "<!-- Sensitivity stages and report rate -->\n<VerticalLayout %s>\n%s\n</VerticalLayout>" % (
        attrs(name="mouse_cursor_page", childpadding=12), "\n".join([stages, report]))


def slider_row(name, text, minimum, maximum, value):
    return row([label(text, 150, font=8, color=TEXT), slider(name, minimum, maximum, value)], height=24, childpadding=12)


def mouse_system_page():
    pointer = card("ms_windows_card", [
        heading("mouse_windows_text"),
        slider_row("pointer_speed_slider", "pointer_speed_text", 1, 20, 10),
        check("pointer_precision_check", "pointer_precision_text", 300, selected=True),
        slider_row("double_click_slider", "double_click_text", 200, 900, 500),
        check("scrolls_page_check", "scroll_page_text", 300),
        slider_row("scroll_speed_slider", "scroll_speed_text", 1, 100, 3),
    ], childpadding=10)
    extra = card("ms_device_card", [
        heading("system_device_text"),
        button("windowdeviceset_1", "mouse_properties_text", 188),
        "<Control />",
        "<Text %s />" % attrs(text="default_hint_text", resourcetext="true", height=34, font=9, textcolor=DIM),
        button("default_btn", "default_btn_text", 188, kind="primary"),
    ], width=220)
    return "<!-- Pointer and wheel settings -->\n<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
        attrs(name="mouse_system_page", childpadding=12), "\n".join([pointer, extra]))


def mouse_page():
    width, height, items = mouse_panel()
    area = function_tabs([
        key_function_tabs([
            placeholder("LightControlItem", "Lighting editor (lighting panel layout)"),
            placeholder("KeySetControlItem", "Button assignment editor (key assignment layout)"),
            placeholder("ShootControlItem", "Recoil editor (recoil panel layout)"),
        ]),
        placeholder("MacroControlItem", "Macro editor (macro panel layout)"),
        mouse_cursor_page(),
        mouse_system_page(),
    ])
    hint = label("device_tishi_text", None, height=20, font=9, color=DIM, name="device_tishi_info", align="center")
    return side_page("mouse", "TarvolenMouseDevice", "mouse_device_seting_layout",
                     "Mouse page (the page itself is \"mouse_device_seting_layout\"): the mouse picture with its 11 "
                     "buttons (key_N), 15 LEDs (light_N) and the logo light, beside the function area. Generated by "
                     "tools/make_pages.py.",
                     "mouse_device_key_light", (width, height), items, area,
                     "file='dev/mouse_body.png' dest='40,20,260,320'", hint=hint)


# ---------------------------------------------------------------------------- mousepad page

def mousepad_page():
    pw, ph = 440, 236
    items = []
    # LEDs along the pad's edge: along the top, down the right side, back along the bottom.
    top, right, bottom = 14, 394, 222
    points = [(76 + 48 * i, top) for i in range(7)]              # 0..6, top edge
    points += [(right, 84), (right, 152)]                        # 7, 8, right edge
    points += [(344 - 48 * i, bottom) for i in range(6)]         # 9..14, bottom edge
    for i, (cx, cy) in enumerate(points):
        items.append(led_button("light_%d" % i, "light_%d" % i, cx, cy, tip="mousepad_light_tip"))
    x = (PAGE_WIDTH - pw) // 2
    area = function_tabs([
        key_function_tabs([
            placeholder("LightControlItem", "Lighting editor (lighting panel layout)"),
            "<Control name=\"mousepad_key_function_spare_1\" />",
            "<Control name=\"mousepad_key_function_spare_2\" />",
        ]),
        "<Control name=\"mousepad_function_spare_1\" />",
        "<Control name=\"mousepad_function_spare_2\" />",
        "<Control name=\"mousepad_function_spare_3\" />",
    ])
    return page("mousepad", "TarvolenMousePadDevice", "mousepad_device_page",
                "Mousepad page: the pad with its charging spot and 15 edge LEDs (light_N) above the lighting "
                "editor. Generated by tools/make_pages.py.",
                "mousepad_device_key_light", (x, 64, pw, ph), items, ph, area,
                panel_bk="file='dev/mousepad_body.png' dest='40,8,400,228'")


# ---------------------------------------------------------------------------- headset page

# ---------------------------------------------------------------------------- headset audio panels

EQ_BAND_MIN, EQ_BAND_MAX = -20, 20
EQ_BAND_LABELS = ["31", "62", "125", "250", "500", "1K", "2K", "4K", "8K", "16K"]


def eq_name_combo(name, width, **extra):
    """The headset's curve-name drop list: filled at run time, no rows of its own."""
    return "<Combo %s />" % attrs(
        name=name, width=width, height=28, font=8, textcolor=TEXT,
        textpadding="8,0,24,0", itemfont=8, itemtextcolor=TEXT, itemselectedtextcolor=ACCENT,
        itemhottextcolor=TEXT, dropbkcolor="#FF1A1D24", dropbordercolor="#FF2A2F3A", dropbordersize=1,
        normalimage=sprite("common/field.png", 32, 32, 0, "7,7,7,7"),
        hotimage=sprite("common/field.png", 32, 32, 1, "7,7,7,7"),
        disabledimage=sprite("common/field.png", 32, 32, 3, "7,7,7,7"), **extra)


def eq_band_column(i):
    return "<VerticalLayout %s>\n%s\n</VerticalLayout>" % (attrs(width=40, childpadding=4), "\n".join([
        "<Slider %s />" % attrs(
            name="6533_eq_hz_slider_%d" % i, width=20, height=150, padding="10,0,0,0", min=EQ_BAND_MIN,
            max=EQ_BAND_MAX, value=0, hor="false", thumbsize="18,18",
            # The track images are horizontal bars: a vertical track stretches their middle slice.
            bkimage="file='common/track.png' source='5,0,11,6' dest='7,0,13,10000'",
            foreimage="file='common/track_fill.png' source='5,0,11,6' dest='7,0,13,10000'",
            thumbimage=sprite("common/thumb.png", 18, 18, 0), thumbhotimage=sprite("common/thumb.png", 18, 18, 1),
            thumbpushedimage=sprite("common/thumb.png", 18, 18, 1)),
        label(EQ_BAND_LABELS[i], 40, resource=False, align="center"),
    ]))


def headset_voice_panel():
    """The equaliser (presets 1-12, custom 13 with named curves) and microphone/monitor levels."""
    presets = [radio("6533_eq_option_%d" % t, "hs_eq_option_%d_text" % t, 112, "hs_eq_group")
               for t in range(1, 14)]
    preset_rows = [row(presets[i:i + 5], height=22, childpadding=4) for i in range(0, 13, 5)]
    custom = "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
        attrs(name="custom_eq_option_layout", height=28, childpadding=8, enabled="false"), "\n".join([
            eq_name_combo("custom_eq_name_combo", 160),
            edit("custom_eq_name_edit", 160, maxchar=32),
            button("hs_EQ_btn_save", "hs_eq_save_text", 80, kind="primary", height=28),
            button("hs_EQ_btn_delete", "hs_eq_delete_text", 80, height=28),
        ]))
    bands = "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
        attrs(height=176, childpadding=4), "\n".join(eq_band_column(i) for i in range(10)))
    mic = [
        row([check("6533_MicIn_option", "hs_mic_text", 150), slider("6533_MicIn_slider", 0, 100, 80)], height=24),
        row([check("6533_MicMoniter_option", "hs_monitor_text", 150),
             slider("6533_MicMoniter_slider", 0, 100, 50)], height=24),
    ]
    body = [heading("hs_eq_text")] + preset_rows + [custom, bands, heading("hs_mic_area_text")] + mic
    return "<!-- Equalizer and microphone (headset voice panel) -->\n<Voice6533Control %s>\n%s\n</Voice6533Control>" % (
        attrs(name="Voice6533ControlItem", bkimage="file='common/card.png' corner='10,10,10,10'"),
        card("hs_voice_card", body, childpadding=8))


def headset_magic_panel():
    """The voice changer: on/off and its four voices."""
    types = "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
        attrs(name="magic_option_layout", height=22, childpadding=12, enabled="false"),
        "\n".join(radio("magic_option_%d" % t, "hs_magic_option_%d_text" % t, 120, "hs_magic_group")
                  for t in range(1, 5)))
    body = [heading("function_tab_magic_text"), check("magic_enable_option", "hs_magic_enable_text", 240), types]
    return "<!-- Voice changer (headset voice effect panel) -->\n<MagicControl %s>\n%s\n</MagicControl>" % (
        attrs(name="MagicControlItem", bkimage="file='common/card.png' corner='10,10,10,10'"),
        card("hs_magic_card", body))


def headset_surround_panel():
    """Virtual 7.1 surround on/off."""
    body = [heading("function_tab_virtual_text"), check("Virtual7.1_option", "hs_virtual_enable_text", 240)]
    return "<!-- Virtual surround (virtual surround panel) -->\n<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
        attrs(name="VirtualSetControlItem", bkimage="file='common/card.png' corner='10,10,10,10'"),
        card("hs_virtual_card", body))


def headset_page():
    pw, ph = 300, 300
    items = []
    # Six LEDs round each ear cup and one on the microphone boom; the body spans 20..280 × 40..248.
    for side, cx in ((0, 70), (1, 230)):
        for j, (x, y) in enumerate(ring_points(cx, 187, 38, 49, -90, 210, 6)):
            i = side * 6 + j
            items.append(led_button("light_%d" % i, "light_%d" % i, x, y, tip="headset_light_tip"))
    items.append(led_button("light_12", "light_12", 118, 236, tip="headset_light_tip"))
    area = function_tabs([
        key_function_tabs([
            placeholder("LightControlItem", "Lighting editor (lighting panel layout)"),
            headset_voice_panel(),
            headset_magic_panel(),
        ]),
        headset_surround_panel(),
        "<Control name=\"headset_function_spare_1\" />",
        "<Control name=\"headset_function_spare_2\" />",
    ])
    return side_page("headset", "TarvolenZU6533Device", "zu6533_device_page",
                     "Headset page: the headset picture with 13 LEDs (light_N) beside the lighting and audio "
                     "panels. Generated by tools/make_pages.py.",
                     "zu6533_device_key_light", (pw, ph), items, area,
                     "file='dev/headset_body.png' dest='20,40,280,248'")


# ---------------------------------------------------------------------------- key assignment editor

KEY_CATEGORIES = [  # (language key, category number = page of function_switch_tablayout)
    ("keyset_cat_mouse", 1), ("keyset_cat_swing", 2), ("keyset_cat_wheel", 3), ("keyset_cat_dpi", 4),
    ("keyset_cat_fire", 5), ("keyset_cat_key", 6), ("keyset_cat_media", 7), ("keyset_cat_system", 8),
    ("keyset_cat_macro", 9), ("keyset_cat_gun", 10), ("keyset_cat_combo", 11),
]


def field_row(items):
    """Label and control pairs on one line."""
    body = []
    for text, control in items:
        body.append(label(text, 62, height=28, font=8, color=MUTED, align="right", textpadding="0,0,8,0"))
        body.append(control)
    return row(body, height=28, childpadding=4)


def key_set_page(name, rows):
    return "<VerticalLayout %s>\n%s\n</VerticalLayout>" % (attrs(name=name, childpadding=8), "\n".join(rows))


def key_set_control():
    """The key assignment editor: category, the category's fields, the four buttons. Fits the
    keyboard page's room (536 x 198 at 96 DPI); the table lists (mouse buttons, DPI, media,
    system, shortcuts) are filled by the program in table order."""
    number = lambda name, width=70: edit(name, width, numberonly="true", maxchar=3)
    swing = [("mouse_key_left_Swing", None), ("mouse_key_right_Swing", None)]
    wheel = [("mouse_key_up_Swing", None), ("mouse_key_down_Swing", None)]
    modes = [("keyset_macro_mode_%d" % i, None) for i in range(5)]
    guns = [("gun_%d_txt" % i, None) for i in range(1, 5)]
    modifiers = ["keyset_mod_none", "keyset_mod_ctrl", "keyset_mod_shift", "keyset_mod_alt", "keyset_mod_win"]
    pages = [
        "<Control name=\"keyset_page_none\" />",
        key_set_page("keyset_page_mouse", [field_row([("keyset_button_text", combo("keyset_mousekey_combo", 200))])]),
        key_set_page("keyset_page_swing", [
            field_row([("keyset_direction_text", combo("keyset_mouseswing_combo", 130, swing)),
                       ("keyset_count_text", number("keyset_mouseswing_num_edit"))]),
            field_row([("keyset_delay_text", number("keyset_mouseswing_delay_edit")),
                       ("keyset_speed_text", number("keyset_mouseswing_speed_edit"))])]),
        key_set_page("keyset_page_wheel", [
            field_row([("keyset_direction_text", combo("keyset_mousewheel_combo", 130, wheel)),
                       ("keyset_count_text", number("keyset_mousewheel_num_edit"))]),
            field_row([("keyset_delay_text", number("keyset_mousewheel_delay_edit")),
                       ("keyset_speed_text", number("keyset_mousewheel_speed_edit"))])]),
        key_set_page("keyset_page_dpi", [field_row([("keyset_dpi_text", combo("keyset_mousedpi_combo", 200))])]),
        key_set_page("keyset_page_fire", [
            field_row([("keyset_interval_text", number("keyset_mousefire_interval_edit")),
                       ("keyset_count_text", number("keyset_mousefire_num_edit"))])]),
        key_set_page("keyset_page_key", [
            field_row([("keyset_key_text", edit("keyset_keyboard_text_edit", 200, readonly="true",
                                                tooltip="keyset_key_tip", resourcetext="true"))]),
            row([label("keyset_modifier_text", 62, height=22, font=8, color=MUTED, align="right",
                       textpadding="0,0,8,0")] +
                [radio("key_ComBox_check_%d" % i, text, 70, "key_ComBox_check_group") for i, text in enumerate(modifiers)],
                childpadding=4)]),
        key_set_page("keyset_page_media", [field_row([("keyset_media_text", combo("keyset_media_combo", 200))])]),
        key_set_page("keyset_page_system", [field_row([("keyset_system_text", combo("keyset_system_combo", 200))])]),
        key_set_page("keyset_page_macro", [
            field_row([("keyset_macro_text", combo("keyset_macro_combo", 150)),
                       ("keyset_repeat_text", combo("keyset_macro_over_combo", 170, modes))]),
            "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
                attrs(name="keyset_macro_cycle_layout", height=28, visible="false"),
                field_row([("keyset_macro_cycle_text", number("keyset_macro_cycle_edit"))]))]),
        key_set_page("keyset_page_gun", [field_row([("keyset_gun_text", combo("keyset_gunkey_combo", 150, guns))])]),
        key_set_page("keyset_page_combo", [field_row([("keyset_combo_text", combo("keyset_combokey_combo", 200))])]),
    ]
    body = "\n".join([
        row([heading("keyset_function_text", 62), combo("keyset_function_combo", 180, KEY_CATEGORIES)],
            height=28, childpadding=4),
        "<TabLayout %s>\n%s\n</TabLayout>" % (attrs(name="function_switch_tablayout", height=64, selectedid=0),
                                                "\n".join(pages)),
        "<Control />",
        row([button("key_butt_keydefalut", "keyset_default_text", 96),
             "<Control />",
             button("key_butt_keycancel", "keyset_cancel_text", 86, enabled="false"),
             button("key_butt_keysave", "keyset_apply_text", 86, enabled="false"),
             button("key_butt_prosave", "keyset_save_text", 120, kind="primary", enabled="false")],
            height=30, childpadding=8),
    ])
    layout = card("keyset_layout", [body], inset="14,10,14,10", childpadding=8)
    return "\n".join([
        '<?xml version="1.0" encoding="utf-8"?>',
        "<!-- Key assignment editor (the page's KeySetControlUI element is built from this file).",
        "     Generated by tools/make_pages.py. -->",
        "<KeySetControl>",
        layout,
        "</KeySetControl>",
        "",
    ])


# ---------------------------------------------------------------------------- macro editor

def small_button(name, text, width, **extra):
    return button(name, text, width, height=26, **extra)


def macro_control():
    """The macro editor: the macro names with their commands, the selected macro's rows, and the
    recording, row and pointer-move tools. Fits the keyboard page's function area (968 x 198 at
    96 DPI); the mouse page gives it more height. The rows are built by the program."""
    names = card("macro_name_tab", [
        row([small_button("macro_btn_name_add", "macro_add_text", 44),
             small_button("macro_btn_name_sub", "macro_sub_text", 44, enabled="false"),
             small_button("macro_btn_import", "macro_import_text", 44),
             small_button("macro_btn_export", "macro_export_text", 44, enabled="false")], height=26, childpadding=4),
        "<List %s />" % attrs(name="macro_name_list", itemheight=30, itemfont=8, itemtextcolor=KEY_TEXT,
                              itemhotbkcolor="#FF2A2F3A", itemselectedbkcolor="#FF2F3D5C",
                              itemselectedtextcolor="#FFFFFFFF", itemtextpadding="8,0,0,0",
                              vscrollbar="true", bkcolor="#FF12151A"),
        row([edit("macro_edit_macroname", 140, maxchar=32),
             small_button("macro_btn_name_edit", "macro_rename_text", 44, enabled="false")], height=28, childpadding=4),
    ], width=216, inset="10,8,10,8", childpadding=6)
    header = row([label("macro_head_event_text", 150, height=18, font=9, color=DIM),
                  label("macro_head_action_text", 80, height=18, font=9, color=DIM),
                  label("macro_head_delay_text", 70, height=18, font=9, color=DIM)], height=18, childpadding=4)
    actions = card("macro_action_layout", [
        header,
        "<List %s />" % attrs(name="macro_action_list", itemheight=30, vscrollbar="true", bkcolor="#FF12151A",
                              itemhotbkcolor="#FF2A2F3A", itemselectedbkcolor="#FF2F3D5C"),
    ], width=340, inset="10,8,10,8", childpadding=4, enabled="false")
    record = row([
        small_button("macro_btn_starredio", "macro_record_text", 92, kind="primary"),
        small_button("macro_btn_stopredio", "macro_stop_text", 92, kind="primary", visible="false"),
        "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
            attrs(name="macro_tab_macrodelay_edit", childpadding=6, childvalign="center"),
            "\n".join([check("macro_check_time", "macro_constant_time_text", 150),
                        edit("macro_fixed_time_edit", 64, text="50", numberonly="true", maxchar=5),
                        label("macro_ms_text", 24, height=26)])),
    ], height=26, childpadding=6)
    moves = "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
        attrs(name="macro_tab_macroaction_edit", height=26, childpadding=4),
        "\n".join([small_button("macro_btn_uptop", "macro_top_text", 54),
                    small_button("macro_btn_up", "macro_up_text", 54),
                    small_button("macro_btn_down", "macro_down_text", 54),
                    small_button("macro_btn_downbottom", "macro_bottom_text", 54),
                    small_button("macro_btn_delete", "macro_delete_text", 54),
                    small_button("macro_btn_deleteall", "macro_delete_all_text", 60)]))
    move_pair = lambda edit_name, btn, text: [edit(edit_name, 52, text="10", numberonly="true", maxchar=3),
                                              small_button(btn, text, 96)]
    pointer = "<VerticalLayout %s>\n%s\n</VerticalLayout>" % (
        attrs(name="mouse_move_layout", height=58, childpadding=4, enabled="false"),
        "\n".join([
            row(move_pair("mouse_x_left_edit", "macro_inset_moveleftkey_btn", "mouse_move_to_left_text") +
                move_pair("mouse_x_right_edit", "macro_inset_moverightkey_btn", "mouse_move_to_right_text"),
                height=28, childpadding=4),
            row(move_pair("mouse_y_up_edit", "macro_inset_moveupkey_btn", "mouse_move_to_up_text") +
                move_pair("mouse_y_down_edit", "macro_inset_movedownkey_btn", "mouse_move_to_down_text"),
                height=28, childpadding=4)]))
    finish = row([label("macro_menu_hint_text", None, height=26, font=9, color=DIM),
                  small_button("macro_btn_cancel", "macro_cancel_text", 70),
                  small_button("macro_btn_save", "macro_save_text", 70, kind="primary")], height=26, childpadding=6)
    tools = card("macro_tool_layout", [record, moves, pointer, finish], inset="10,8,10,8", childpadding=6)
    return "\n".join([
        '<?xml version="1.0" encoding="utf-8"?>',
        "<!-- Macro editor (the page's MacroSetControlUI element is built from this file).",
        "     Generated by tools/make_pages.py. -->",
        "<MacroControl childpadding=\"10\">",
        names,
        actions,
        tools,
        "</MacroControl>",
        "",
    ])


def shoot_control():
    """The recoil editor: four guns (the picture page of each shows its spray), 30 bullets, the
    bullet's two moves and its pause, and the four pattern commands. Fits the mouse page's room
    (656 x 450 at 96 DPI)."""
    guns = row([radio("shoot_gun_op_%d" % g, "gun_%d_txt" % (g + 1), 110, "shoot_gun", g == 0) for g in range(4)],
               height=30, childpadding=8)
    # Each gun's spray picture is wider than the panel: the user drags it sideways.
    pictures = "<TabLayout %s>\n%s\n</TabLayout>" % (
        attrs(name="shoot_image_display_switch", height=60, selectedid=0),
        "\n".join("<HandImgSelectButton %s />" % attrs(
            name="shoot_gun_image_%d" % g, height=60, handimage="shoot/gun_%d.png" % g, cursor="sizewe",
            tooltip="shoot_image_drag_tip", resourcetext="true")
                  for g in range(4)))
    # The previous and next buttons carry their arrow over the button picture.
    def step(name, text, arrow, left):
        picture = "file='common/%s.png' source='0,0,24,40' dest='%s'" % (arrow, "0,-5,24,35" if left else "46,-5,70,35")
        return button(name, text, 70, handimage=picture, textpadding="16,0,0,0" if left else "0,0,16,0").replace(
            "<Button ", "<HandImgButton ", 1)
    bullet_rows = []
    for first in (0, 15):
        bullet_rows.append(row([radio("bullet_op_%d" % b, str(b + 1), 34, "shoot_bullet", b == 0, resource=False)
                                for b in range(first, first + 15)], height=26, childpadding=4))
    select = row([
        step("bullet_selected_prev", "shoot_prev_text", "arrow_prev", True),
        label("1", 40, height=26, font=50, color=TEXT, resource=False, name="bullet_select_index", align="center"),
        step("bullet_selected_next", "shoot_next_text", "arrow_next", False),
    ], height=30, childpadding=8)
    number = lambda name: edit(name, 80, numberonly="true", maxchar=5)
    editing = "<VerticalLayout %s>\n%s\n</VerticalLayout>" % (
        attrs(name="bullet_edit_layout", height=76, childpadding=8), "\n".join([
            row([check("bullet_x_check", "mouse_move_to_right_text", 120), number("bullet_x_eidt"),
                 check("bullet_y_check", "mouse_move_to_down_text", 120), number("bullet_y_eidt")],
                height=30, childpadding=8),
            row([label("shoot_delay_text", 120, height=30, font=8, color=MUTED), number("bullet_delay_eidt")],
                height=30, childpadding=8),
        ]))
    commands = row([
        button("shootdate_import_btn", "shoot_import_text", 96),
        button("shootdate_export_btn", "shoot_export_text", 96),
        button("shootdate_reset_btn", "shoot_reset_text", 96),
        "<Control />",
        button("shootdate_save_btn", "shoot_save_text", 120, kind="primary"),
    ], height=30, childpadding=8)
    layout = card("shoot_layout", [guns, pictures] + bullet_rows + [select, editing, "<Control />", commands],
                  inset="14,10,14,10", childpadding=8)
    return "\n".join([
        '<?xml version="1.0" encoding="utf-8"?>',
        "<!-- Recoil editor (the mouse page's ShootKeySetControlUI element is built from this file).",
        "     Generated by tools/make_pages.py. -->",
        "<ShootControl>",
        layout,
        "</ShootControl>",
        "",
    ])


SWATCHES = ["#FFFF0000", "#FFFF8000", "#FFFFFF00", "#FF00FF00", "#FF00FFFF", "#FF0080FF",
            "#FF0000FF", "#FF8000FF", "#FFFF00FF", "#FFFF0080", "#FFFFFFFF", "#FF808080"]


def swatch(name, color):
    return "<Button %s />" % attrs(name=name, width=18, height=18, bkcolor=color, bordersize=1,
                                   bordercolor="#FF2A2F3A", borderround="4,4")


def color_fields(prefix, display, option_prefix, seven):
    """Colour display, the R/G/B fields, the swatches and the seven-colour option."""
    number = lambda name: edit(name, 48, numberonly="true", maxchar=3)
    fields = row(["<Button %s />" % attrs(name=display, width=28, height=28, bkcolor="#FFFF0000", bordersize=1,
                                          bordercolor="#FF2A2F3A", borderround="6,6"),
                  label("light_red_text", 14, height=28), number(prefix + "R"),
                  label("light_green_text", 14, height=28), number(prefix + "G"),
                  label("light_blue_text", 14, height=28), number(prefix + "B")], height=28, childpadding=6)
    rows = []
    for start in (0, 6):
        rows.append(row([swatch("%s%d" % (option_prefix, i), SWATCHES[i]) for i in range(start, start + 6)],
                        height=18, childpadding=8))
    return [fields] + rows + [check(seven, "light_7color_text", 160)]


def light_control():
    """The lighting panel: mode and its lists, sliders and direction on the left, the colours on
    the right (page 0 the effect colour, page 1 the audio colours). Fits the keyboard page's room
    (968 x 198 at 96 DPI)."""
    def line(name, text, control, visible=True, height=28):
        return "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
            attrs(name=name, height=height, childpadding=6, childvalign="center",
                  visible=None if visible else "false"),
            "\n".join([label(text, 80, height=height, align="right", textpadding="0,0,6,0"), control]))
    left = "<VerticalLayout %s>\n%s\n</VerticalLayout>" % (attrs(width=330, childpadding=4), "\n".join([
        line("lighteffect_layout", "light_mode_text", combo("light_combo_modeSelect", 220)),
        # Mode 45's fixed colours by sub-mode: rose, amber, green, cyan (colour wheel 174, 25, 70, 95).
        line("light_combo_ZZCCmodeSelectLayout", "light_submode_text",
             combo("light_combo_ZZCCmodeSelect", 220, [("light_submode_%d_text" % i, None) for i in range(4)]),
             visible=False),
        # The visualiser's seven audio modes (0-6).
        line("light_combo_AudiomodeSelectLayout", "light_audiomode_text",
             combo("light_combo_audiomodeSelect", 220, [("light_audio_mode_%d_text" % i, None) for i in range(7)]),
             visible=False),
        "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
            attrs(name="lightcustom_layout", height=28, childpadding=6, childvalign="center", visible="false"),
            "\n".join([combo("light_combo_custommodeSelect", 130),
                       button("custom_bright_color_btn", "light_custom_bright_text", 90, height=28),
                       button("custom_off_color_btn", "light_custom_off_text", 90, height=28)])),
        line("deng_light_layout", "light_brightness_text", slider("deng_light_slider", 0, 4, 4, width=220), height=22),
        line("deng_speed_layout", "light_speed_text", slider("deng_speed_slider", 0, 4, 2, width=220), height=22),
        "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
            attrs(name="deng_fx_layout", height=22, childpadding=6, inset="86,0,0,0"),
            "\n".join([radio("deng_FXL_check", "light_set_right_to_left_text", 110, "deng_fx_group", selected=True),
                       radio("deng_FXR_check", "light_set_left_to_right_text", 110, "deng_fx_group")])),
        "<Control />",
        "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (attrs(height=28, inset="86,0,0,0"), button(
            "deng_same_mode", "light_same_mode_text", 160, height=28, visible="false")),
    ]))
    effect_colors = "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (attrs(childpadding=16), "\n".join([
        "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
            attrs(name="colorpallet_layout", width=190),
            '<ColorPalette %s />' % attrs(name="deng_Color_Pallet", width=190, height=150, barheight=12)),
        "<VerticalLayout %s>\n%s\n</VerticalLayout>" % (
            attrs(name="deng_color_layout", width=260, childpadding=10),
            "\n".join(color_fields("deng_edit_", "deng_colordp_btn", "color_option_", "deng_7color_check"))),
    ]))
    audio_colors = "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (attrs(childpadding=16), "\n".join([
        "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
            attrs(name="audiocolorpallet_layout", width=190),
            '<ColorPalette %s />' % attrs(name="deng_audioColor_Pallet", width=190, height=150, barheight=12)),
        "<VerticalLayout %s>\n%s\n</VerticalLayout>" % (
            attrs(name="light_audiocolor_layout", width=260, childpadding=8),
            # Which audio colour the fields edit, and the button that makes the background black.
            "\n".join([row([radio("audio_BkColor_check", "light_audio_background_text", 92, "audio_color_group"),
                            radio("audio_FgColor_check", "light_audio_foreground_text", 92, "audio_color_group",
                                  selected=True),
                            button("Close_bkColor_btn", "light_audio_black_text", 64, height=22)],
                           childpadding=6)] +
                      color_fields("deng_audioedit_", "deng_audiocolordp_btn", "audiocolor_option_",
                                   "deng_7audiocolor_check"))),
    ]))
    right = "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
        attrs(name="light_color_layout"),
        "<TabLayout %s>\n%s\n</TabLayout>" % (attrs(name="light_color_tablayout", selectedid=0),
                                             "\n".join([effect_colors, audio_colors])))
    layout = "<HorizontalLayout %s>\n%s\n</HorizontalLayout>" % (
        attrs(childpadding=24, inset="14,12,14,12", bkimage="file='common/card.png' corner='10,10,10,10'"),
        "\n".join([left, right]))
    return "\n".join([
        '<?xml version="1.0" encoding="utf-8"?>',
        "<!-- Lighting panel (the page's LightSetControlUI element is built from this file).",
        "     Generated by tools/make_pages.py. -->",
        "<LightControl>",
        layout,
        "</LightControl>",
        "",
    ])


def main():
    os.makedirs(PANELS, exist_ok=True)
    with open(os.path.join(PANELS, "KeySetControl.xml"), "w", encoding="utf-8") as f:
        f.write(key_set_control())
    with open(os.path.join(PANELS, "MacroControl.xml"), "w", encoding="utf-8") as f:
        f.write(macro_control())
    with open(os.path.join(PANELS, "ShootControl.xml"), "w", encoding="utf-8") as f:
        f.write(shoot_control())
    with open(os.path.join(PANELS, "LightControl.xml"), "w", encoding="utf-8") as f:
        f.write(light_control())
    os.makedirs(OUT, exist_ok=True)
    pages = {
        "keyboarddevice.xml": keyboard_page(),
        "mousedevice.xml": mouse_page(),
        "mousepaddevice.xml": mousepad_page(),
        "zu6533device.xml": headset_page(),
    }
    for name, text in pages.items():
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
