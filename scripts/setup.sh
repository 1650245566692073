#!/usr/bin/env bash
# Installs the Debian packages, builds the plug-ins and installs them where hosts look.
set -euo pipefail
cd "$(dirname "$0")/.."

# With packages-plots.txt the renderer's plots come out in the font the docs' plots were drawn in.
scripts/install-packages.sh scripts/packages-build.txt scripts/packages-plots.txt

cmake -S . -B build/plugin -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF
cmake --build build/plugin -j "$(nproc)"

artefacts="build/plugin/CorvaneMasteringTapeSaturator_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Corvane Mastering Tape Saturator.vst3" "$HOME/.lv2/Corvane Mastering Tape Saturator.lv2"
cp -R "$artefacts/VST3/Corvane Mastering Tape Saturator.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Corvane Mastering Tape Saturator.lv2" "$HOME/.lv2/"
presets="$HOME/.vst3/presets/Halvek/Corvane Mastering Tape Saturator"
rm -rf "$presets"
mkdir -p "$presets"
cp build/plugin/vst3-presets/*.vstpreset "$presets/"

echo
echo "Installed:"
echo "  VST3        $HOME/.vst3/Corvane Mastering Tape Saturator.vst3"
echo "  LV2         $HOME/.lv2/Corvane Mastering Tape Saturator.lv2 (with its factory presets)"
echo "  Presets     $presets (VST3)"
echo "  Standalone  $PWD/$artefacts/Standalone/Corvane Mastering Tape Saturator"
echo "  Renderer    $PWD/build/plugin/bin/corvane-render"

# Hear it straight away: the demo loop through the saturator, driven into warm, slightly asymmetric tape.
demo="build/plugin/demo/loop-saturated.wav"
mkdir -p "$(dirname "$demo")"
echo
build/plugin/bin/corvane-render demo/loop.flac "$demo" --force \
    --set drive="8 dB" --set texture=70 --set color=R --set oversample=2x --set output="4 dB"
echo
echo "Listen: $PWD/$demo (before: $PWD/demo/loop.flac)"
