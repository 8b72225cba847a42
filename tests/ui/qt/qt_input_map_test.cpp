// Qt keys to the toolkit's virtual keys and to physical keys, both through the one key table.
#include "ui/qt/qt_input_map.h"

#include <gtest/gtest.h>

#include "plat/key_codes.h"

namespace {

TEST(QtInputMap, QtKeysGiveTheWindowsVirtualKeyAndThePhysicalKey) {
  struct Case {
    int qtKey;
    bool keypad;
    int virtualKey;
    int evdev;  // without a native scan code
  } cases[] = {
      {Qt::Key_A, false, 0x41, KEY_A},         {Qt::Key_Z, false, 0x5A, KEY_Z},
      {Qt::Key_0, false, 0x30, KEY_0},         {Qt::Key_5, true, 0x65, KEY_KP5},
      {Qt::Key_F12, false, 0x7B, KEY_F12},     {Qt::Key_Return, false, 0x0D, KEY_ENTER},
      {Qt::Key_Enter, true, 0x0D, KEY_KPENTER}, {Qt::Key_Control, false, 0x11, KEY_LEFTCTRL},
      {Qt::Key_Shift, false, 0x10, KEY_LEFTSHIFT}, {Qt::Key_Alt, false, 0x12, KEY_LEFTALT},
      {Qt::Key_Plus, false, 0xBB, KEY_EQUAL},  {Qt::Key_Plus, true, 0x6B, KEY_KPPLUS},
      {Qt::Key_Asterisk, false, 0, 0},         {Qt::Key_Slash, true, 0x6F, KEY_KPSLASH},
      {Qt::Key_Meta, false, 0x5B, KEY_LEFTMETA}, {Qt::Key_Menu, false, 0x5D, KEY_COMPOSE},
      {Qt::Key_CapsLock, false, 0x14, KEY_CAPSLOCK}, {Qt::Key_Backtab, false, 0x09, KEY_TAB},
      {Qt::Key_F13, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qtKey);
    EXPECT_EQ(ui::qt::VirtualKeyFromQt(c.qtKey, c.keypad), c.virtualKey);
    EXPECT_EQ(ui::qt::PhysicalKeyFromQt(c.qtKey, c.keypad, 0), c.evdev);
  }
  // Where the platform gives X key codes they name the physical key: right Ctrl is not left Ctrl.
  EXPECT_EQ(ui::qt::PhysicalKeyFromQt(Qt::Key_Control, false, KEY_RIGHTCTRL + 8), KEY_RIGHTCTRL);
  EXPECT_EQ(ui::qt::PhysicalKeyFromQt(Qt::Key_Enter, true, KEY_KPENTER + 8), KEY_KPENTER);
  // A code the table does not know falls back to the Qt key.
  EXPECT_EQ(ui::qt::PhysicalKeyFromQt(Qt::Key_A, false, 250), KEY_A);
}

}  // namespace
