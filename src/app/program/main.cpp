// pelka-device: the configuration utility for the supported keyboards, mice, mousepads and
// headsets.
#include "app/startup.h"

int main(int argc, char** argv) {
  return app::RunApplication(argc, argv);
}
