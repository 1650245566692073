#pragma once

#include "audition/AuditionOptions.h"

// Renders the input with every version's settings and writes DIR/index.html, a page that plays the
// excerpt of each, loudness-matched to the original's unless asked not to, with the files it
// loads beside it. Every file waits in its temporary file until all renders have succeeded; then
// all move into place. Throws UsageError or RenderFailure, and then writes nothing.
void runAudition (const AuditionOptions& options);
