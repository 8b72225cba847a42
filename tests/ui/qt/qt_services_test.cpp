// Backend services on Qt: combo drop lists as popup windows, file dialogs, fonts, the tray icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>

#include "ui/qt/qt_backend.h"
#include "xml_window.h"

namespace {

// Three combo rows of itemheight 24; the click at y = 24 + 12 = 36 in the combo test lands in the
// middle of the second row, 500 Hz.
const char kLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="240,200">
  <VerticalLayout bkcolor="#FF202228" inset="10,10,10,10">
    <Combo name="rate" height="26" itemheight="24">
      <ListLabelElement text="125 Hz" />
      <ListLabelElement text="500 Hz" />
      <ListLabelElement text="1000 Hz" />
    </Combo>
  </VerticalLayout>
</Window>)";

// Each test installs the Qt backend and gets a fresh temporary folder, which the test also sets as
// the resource path; tear-down removes the backend.
class QtServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::SetBackend(&backend_);
    ui::ResetMessageLoop();
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
  }
  void TearDown() override { ui::SetBackend(nullptr); }
  // Four rounds, since work done by one loop can queue work for the other: Qt's posted and pending
  // events, then the toolkit's own queue.
  void Settle() {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      ui::PumpPendingMessages();
    }
  }
  // Move, press and release at a point in widget coordinates, settling after each, so hover is set
  // before the press. The press names the left button as changed and held; the release names it as
  // changed with nothing held.
  void Click(QWidget* widget, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(widget, &event);
      Settle();
    }
  }
  // Popups are top-level widgets, so this is how a test sees whether one is open; returns null
  // when none with that name is visible.
  static QWidget* TopLevel(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == name && widget->isVisible()) return widget;
    }
    return nullptr;
  }

  ui::qt::QtBackend backend_;
  QTemporaryDir dir_;
  std::string folder_;
};

TEST_F(QtServicesTest, ComboDropListIsAPopupWhoseRowsSelect) {
  ui::CPaintManagerUI::SetResourcePath(folder_);
  uitest::XmlWindow window("TestWnd", uitest::WriteFile(folder_, "combo.xml", kLayout));
  ASSERT_NE(window.Create(ui::kNullWindow, "Combo", ui::kWsVisible, 0, 50, 50, 240, 200), ui::kNullWindow);
  Settle();
  QWidget* main = backend_.Widget(window.GetNativeId());
  const ui::Rect combo = window.Find("rate")->GetPos();
  Click(main, QPoint(combo.Center().x, combo.Center().y));
  QWidget* popup = TopLevel("ComboWnd");
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->windowFlags() & Qt::Popup);
  // Just below the combo, on the screen.
  EXPECT_EQ(popup->geometry().top(), main->geometry().top() + combo.bottom);
  // y = 36 falls in the second 24-pixel row, so 500 Hz is selected and the popup closes.
  Click(popup, QPoint(popup->width() / 2, 24 + 12));
  EXPECT_EQ(window.Count("itemselect", "rate"), 1);
  EXPECT_EQ(window.Find("rate")->GetText(), "500 Hz");
  EXPECT_EQ(TopLevel("ComboWnd"), nullptr);
}

// A window that records the menu commands it receives.
class MenuOwner : public uitest::XmlWindow {
 public:
  using XmlWindow::XmlWindow;
  // Item names of the kWmMenuClick messages, in the order received.
  std::vector<std::string> chosen;
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override {
    // lParam carries a MenuCommand pointer; a zero lParam is not recorded, and every message still
    // goes on to the base handler.
    if (message == ui::kWmMenuClick && lParam) chosen.push_back(reinterpret_cast<const ui::MenuCommand*>(lParam)->name);
    return XmlWindow::HandleMessage(message, wParam, lParam);
  }
};

TEST_F(QtServicesTest, MenuOpensAtTheCursorAndSendsTheChosenItem) {
  ui::CPaintManagerUI::SetResourcePath(folder_);
  MenuOwner owner("TestWnd", uitest::WriteFile(folder_, "combo.xml", kLayout));
  ASSERT_NE(owner.Create(ui::kNullWindow, "Owner", ui::kWsVisible, 0, 50, 50, 240, 200), ui::kNullWindow);
  Settle();
  QCursor::setPos(QPoint(120, 140));
  // The backend must report the cursor where QCursor put it, since the menu is opened at that
  // point.
  const ui::Point at = backend_.CursorPos();
  EXPECT_EQ(at.x, 120);
  ASSERT_NE(ui::CMenuWnd::CreateMenuFromString(R"(<Menu><MenuElement name="show" text="Show" height="26" />)"
                                               R"(<MenuElement name="exit" text="Exit" height="26" /></Menu>)",
                                               owner.GetHWND(), at),
            nullptr);
  Settle();
  QWidget* menu = TopLevel("MenuWnd");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->geometry().topLeft(), QPoint(120, 140));
  // Ten pixels above the menu's bottom lies inside the last 26-pixel item, Exit.
  Click(menu, QPoint(menu->width() / 2, menu->height() - 10));
  EXPECT_EQ(owner.chosen, std::vector<std::string>{"exit"});
  EXPECT_EQ(TopLevel("MenuWnd"), nullptr);
}

// On Qt the sub-menu is a second popup: opening it leaves the menu open, choosing in it closes
// both.
TEST_F(QtServicesTest, SubMenuOpensOnHoverAndChoosingClosesBothPopups) {
  ui::CPaintManagerUI::SetResourcePath(folder_);
  MenuOwner owner("TestWnd", uitest::WriteFile(folder_, "combo.xml", kLayout));
  ASSERT_NE(owner.Create(ui::kNullWindow, "Owner", ui::kWsVisible, 0, 50, 50, 240, 200), ui::kNullWindow);
  Settle();
  ui::CMenuWnd* menu = ui::CMenuWnd::CreateMenuFromString(
      R"(<Menu width="120"><MenuElement name="show" text="Show" height="26" />)"
      R"(<MenuElement name="more" text="More" height="26"><MenuElement name="sub_a" text="A" height="26" />)"
      R"(<MenuElement name="sub_b" text="B" height="26" /></MenuElement></Menu>)",
      owner.GetHWND(), {100, 100});
  ASSERT_NE(menu, nullptr);
  Settle();
  auto visibleMenus = [] {
    std::vector<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == "MenuWnd" && widget->isVisible()) found.push_back(widget);
    }
    return found;
  };
  QWidget* first = TopLevel("MenuWnd");
  ASSERT_NE(first, nullptr);
  // y = 40 lies in the second 26-pixel item, More, which has children; hovering it opens the
  // sub-menu with no click.
  QMouseEvent move(QEvent::MouseMove, QPointF(20, 40), first->mapToGlobal(QPointF(20, 40)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(first, &move);
  Settle();
  ASSERT_NE(menu->GetSubMenu(), nullptr);
  std::vector<QWidget*> menus = visibleMenus();
  ASSERT_EQ(menus.size(), 2u);
  // Top-level order is not fixed, so the sub-menu is whichever visible menu is not the first one.
  QWidget* sub = menus[0] == first ? menus[1] : menus[0];
  EXPECT_EQ(sub->geometry().left(), first->geometry().right());
  // y = 40 in the sub-menu is its second item, sub_b.
  Click(sub, QPoint(20, 40));
  EXPECT_EQ(owner.chosen, std::vector<std::string>{"sub_b"});
  EXPECT_TRUE(visibleMenus().empty());
}

TEST_F(QtServicesTest, FileDialogTakesFiltersAndAddsTheDefaultExtension) {
  QStringList filtersSeen;
  // PickFile runs a modal dialog, so the dialog is driven by a zero-delay timer that fires inside
  // that dialog's event loop; it is looked up as the active modal widget, else among the top-level
  // widgets.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if ((dialog = qobject_cast<QFileDialog*>(widget))) break;
      }
    }
    ASSERT_NE(dialog, nullptr);
    filtersSeen = dialog->nameFilters();
    // A name with no extension, so the backend must append defaultExt.
    dialog->selectFile(QString::fromStdString(folder_ + "/night"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  ui::FileDialogParams params;
  params.save = true;
  params.title = "Save";
  params.folder = folder_;
  params.defaultExt = "json";
  // The first label already ends in its pattern and is passed unchanged; the second has none, and
  // the expected list shows " (*.mac)" appended to it.
  params.filters = {{"Profile Files(*.json)", "*.json"}, {"Macro Files", "*.mac"}};
  std::string path;
  ASSERT_TRUE(backend_.PickFile(0, params, &path));
  EXPECT_EQ(path, folder_ + "/night.json");
  EXPECT_EQ(filtersSeen, (QStringList{"Profile Files(*.json)", "Macro Files (*.mac)"}));

  // A cancelled dialog makes PickFile return false.
  QTimer::singleShot(0, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QFileDialog*>(widget)) dialog->reject();
    }
  });
  params.save = false;
  EXPECT_FALSE(backend_.PickFile(0, params, &path));
}

TEST_F(QtServicesTest, FontsFromFilesAndFacesAndATrayThatMayBeMissing) {
  // A real font file is accepted; a text file named .ttf and a missing path are both refused.
  EXPECT_TRUE(backend_.AddFontFile("/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"));
  const std::string junk = folder_ + "/junk.ttf";
  std::ofstream(junk) << "not a font";
  EXPECT_FALSE(backend_.AddFontFile(junk));
  EXPECT_FALSE(backend_.AddFontFile(folder_ + "/missing.ttf"));

  const int regular = backend_.CreateFont({"Noto Sans", 14});
  // The same face and size give the same font handle again; bold gives another.
  EXPECT_EQ(backend_.CreateFont({"Noto Sans", 14}), regular);
  const int bold = backend_.CreateFont({"Noto Sans", 14, true});
  EXPECT_NE(bold, regular);
  const int missingFace = backend_.CreateFont({"No Such Face At All", 14});
  // Bold text measures wider than regular in the same face, which shows the bold flag reached the
  // font.
  EXPECT_GT(backend_.MeasureText(bold, "Wide text", ui::kTextSingleLine, 0).cx,
            backend_.MeasureText(regular, "Wide text", ui::kTextSingleLine, 0).cx);
  // A missing face still measures (and draws) with the fallback faces, CJK included.
  EXPECT_GT(backend_.MeasureText(missingFace, "配置", ui::kTextSingleLine, 0).cx, 14);

  // The offscreen platform has no tray: the icon is accepted and does nothing.
  const ui::TrayId tray = backend_.CreateTrayIcon(folder_ + "/none.png", "tip", nullptr);
  // A non-zero id even with no tray and no icon file; setting the tip and removing it must still
  // be accepted.
  EXPECT_NE(tray, 0u);
  backend_.SetTrayTip(tray, "other");
  backend_.RemoveTrayIcon(tray);
}

}  // namespace
