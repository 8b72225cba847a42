// The gallery layout (every control of the toolkit, the dark skin) built and rendered by the Qt
// backend at 96 and 144 DPI. The pictures are left in the build folder for a look.
#include <gtest/gtest.h>

#include <QImage>

#include <set>

#include "ui/qt/qt_backend.h"
#include "xml_window.h"

namespace {

const std::string kGalleryFolder = std::string(PELKA_SOURCE_DIR) + "/resources/skin/gallery/";

class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::SetBackend(&backend_);
    ui::ResetMessageLoop();
    ui::CPaintManagerUI::SetResourcePath(kGalleryFolder);
  }
  void TearDown() override { ui::SetBackend(nullptr); }

  // Builds the gallery at the DPI and returns its picture.
  QImage Render(int dpi, uitest::XmlWindow& window) {
    EXPECT_NE(window.Create(ui::kNullWindow, "Gallery", 0, 0, 0, 0, 0, 0), ui::kNullWindow);
    window.PaintManager().SetDPI(dpi);
    const ui::Size init = window.PaintManager().GetInitSize();
    window.ResizeClient(window.PaintManager().GetDPIObj()->Scale(init.cx), window.PaintManager().GetDPIObj()->Scale(init.cy));
    ui::PumpPendingMessages();
    // What a user would have picked by now.
    static_cast<ui::CComboUI*>(window.Find("combo_rate"))->SelectItem(3, false, false);
    static_cast<ui::CListUI*>(window.Find("list_profiles"))->SelectItem(1, false, false);
    static_cast<ui::CColorPaletteUI*>(window.Find("palette"))->SetSelectColor(0xFF4C8DFF);
    window.PaintManager().UpdateLayout();
    QImage image = backend_.RenderToImage(window.GetNativeId());
    const std::string out = std::string(PELKA_BINARY_DIR) + "/ui_qt_gallery_" + std::to_string(dpi) + ".png";
    EXPECT_TRUE(ui::qt::SavePngAtomic(image, out));
    return image;
  }

  ui::qt::QtBackend backend_;
};

TEST_F(GalleryTest, BuildsWithoutComplaintsAndUsesEveryControl) {
  ui::CPaintManagerUI manager;
  ui::CDialogBuilder builder;
  ui::CControlUI* root = builder.Create("gallery.xml", nullptr, &manager);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(builder.GetProblemCount(), 0) << builder.GetDiagnostics();
  std::set<std::string> classes;
  root->FindControl([&classes](ui::CControlUI* control) -> ui::CControlUI* {
    classes.insert(std::string(control->GetClass()));
    return nullptr;
  }, ui::kFindAll);
  for (const char* wanted : {"Control", "VerticalLayout", "HorizontalLayout", "TabLayout", "Label", "Text", "Button",
                             "Option", "CheckBox", "Edit", "RichEdit", "Combo", "List", "ListLabelElement", "Slider",
                             "Progress", "ColorPalette"}) {
    EXPECT_TRUE(classes.count(wanted)) << wanted;
  }
  delete root;
}

TEST_F(GalleryTest, RendersDarkAndScalesTo144Dpi) {
  uitest::XmlWindow at96("GalleryWnd", "gallery.xml");
  const QImage small = Render(96, at96);
  uitest::XmlWindow at144("GalleryWnd", "gallery.xml");
  const QImage large = Render(144, at144);
  ASSERT_EQ(small.size(), QSize(860, 580));
  ASSERT_EQ(large.size(), QSize(1290, 870));

  // Dark: most of the window is near black.
  int dark = 0, total = 0;
  for (int y = 0; y < small.height(); y += 7) {
    for (int x = 0; x < small.width(); x += 7, ++total) dark += qGray(small.pixel(x, y)) < 48;
  }
  EXPECT_GT(dark * 100 / total, 70);

  // The same control sits at 1.5 times the place, and the accent button is drawn there.
  const ui::Rect a = at96.Find("btn_apply")->GetPos();
  const ui::Rect b = at144.Find("btn_apply")->GetPos();
  EXPECT_NEAR(b.left, a.left * 1.5, 2);
  EXPECT_NEAR(b.Width(), a.Width() * 1.5, 2);
  for (const auto& [image, rect] : {std::pair{small, a}, std::pair{large, b}}) {
    const QColor accent = QColor(image.pixel(rect.left + rect.Width() / 5, rect.top + rect.Height() / 2));
    EXPECT_GT(accent.blue(), 200);
    EXPECT_LT(accent.red(), 120);
  }
}

}  // namespace
