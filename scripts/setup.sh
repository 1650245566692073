#!/usr/bin/env bash
# Installs the Debian packages, builds the plug-ins and installs them where hosts look, and puts
# corvane-render on the user's PATH (~/.local/bin).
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
# The CLAP is built when clap-juce-extensions is at hand (docs/plugin.md says how to get it).
clap="$artefacts/CLAP/Corvane Mastering Tape Saturator.clap"
clap_note="not built: no clap-juce-extensions (docs/plugin.md)"
if [[ -f "$clap" ]]; then
    mkdir -p "$HOME/.clap"
    cp "$clap" "$HOME/.clap/"
    clap_note="$HOME/.clap/Corvane Mastering Tape Saturator.clap"
fi
presets="$HOME/.vst3/presets/Halvek/Corvane Mastering Tape Saturator"
rm -rf "$presets"
mkdir -p "$presets"
cp build/plugin/vst3-presets/*.vstpreset "$presets/"

# The renderer on the PATH, as the README's examples call it: a link, so that a rebuild is what runs.
# A file of that name that is not a link is the user's own and stays.
user_bin="$HOME/.local/bin"
renderer_link="$user_bin/corvane-render"
mkdir -p "$user_bin"
if [[ -e "$renderer_link" && ! -L "$renderer_link" ]]; then
    renderer_note="$renderer_link exists and is not a link; left as it is"
else
    ln -sfn "$PWD/build/plugin/bin/corvane-render" "$renderer_link"
    renderer_note="$renderer_link -> $PWD/build/plugin/bin/corvane-render"
fi

echo
echo "Installed:"
echo "  VST3        $HOME/.vst3/Corvane Mastering Tape Saturator.vst3"
echo "  LV2         $HOME/.lv2/Corvane Mastering Tape Saturator.lv2 (with its factory presets)"
echo "  CLAP        $clap_note"
echo "  Presets     $presets (VST3)"
echo "  Standalone  $PWD/$artefacts/Standalone/Corvane Mastering Tape Saturator"
echo "  Renderer    $renderer_note"
case ":$PATH:" in
    *":$user_bin:"*) ;;
    *) echo "              $user_bin is not on your PATH yet: log in again (Debian's ~/.profile adds it"
       echo "              once it exists) or run: export PATH=\"\$HOME/.local/bin:\$PATH\"" ;;
esac

# Hear it straight away: the demo loop through the saturator, driven into warm, slightly asymmetric tape.
demo="build/plugin/demo/loop-saturated.wav"
mkdir -p "$(dirname "$demo")"
echo
build/plugin/bin/corvane-render demo/loop.flac "$demo" --force \
    --set drive="8 dB" --set texture=70 --set color=R --set oversample=2x --set output="4 dB"
echo
echo "Listen: $PWD/$demo (before: $PWD/demo/loop.flac)"
