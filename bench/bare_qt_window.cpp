// The yardstick of bench/startup_idle.py: a bare Qt 6 window of the main window's size with one
// label. It writes "first paint" to stderr when it first paints; with --hidden it is never shown.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

class BareWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (painted_) return;
    painted_ = true;
    std::fputs("first paint\n", stderr);
    std::fflush(stderr);
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.resize(1000, 640);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel("bare window"));
  const bool hidden = argc > 1 && std::strcmp(argv[1], "--hidden") == 0;
  if (!hidden) window.show();
  return app.exec();
}
