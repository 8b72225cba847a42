// The control classes the program's layouts name: registration with the toolkit's control
// factory at start-up, and the main window's own table (its builder callback), matched without
// regard to case. Entries of classes that are not part of the program yet create nothing, so the
// toolkit falls back to its own classes.
#pragma once

#include <span>
#include <string_view>

namespace ui {
class CControlUI;
class IDialogBuilderCallback;
}  // namespace ui

namespace app {

struct MainControlEntry {
  const char* className;
  ui::CControlUI* (*create)();  // nullptr: not available (yet)
  const char* layoutFile;       // composite entries: the layout file built instead
};

std::span<const MainControlEntry> MainControlTable();

// The main window's CreateControl: a new control (or the built tree of a composite entry, built
// with the same callback) for the class name; nullptr for names not in the table.
ui::CControlUI* CreateMainControl(std::string_view className, ui::IDialogBuilderCallback* callback);

// Registers the program's control classes with the toolkit's control factory.
void RegisterControlClasses();

}  // namespace app
