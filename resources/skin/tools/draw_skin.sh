#!/bin/sh
# Rebuilds the skin's pictures: compiles the drawing program and runs it in the skin folder.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
out=${TMPDIR:-/tmp}/draw_skin.$$
g++ -std=c++20 -O1 -fPIC "$here/tools/draw_skin.cpp" -o "$out" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$out" "$here"
rm -f "$out"
