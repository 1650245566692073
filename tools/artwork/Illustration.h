#pragma once

#include "Drawing.h"

// The picture between the two large knobs: a pair of tape reels feeding a glowing tape past the head.
void drawIllustration (Canvas& canvas);
