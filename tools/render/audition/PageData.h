#pragma once

#include "audition/AuditionVersions.h"
#include "audition/ExcerptAudio.h"

// What the page shows of one version once it is revealed.
struct PageVersion
{
    const AuditionVersion* version = nullptr; // none for the original
    CutExcerpt cut;
    double gainDecibels = 0.0;
    PlayedExcerpt played;
    juce::String failure;
};

// window.auditionData: the input, the excerpt, the plug-in's parameter names and units, the files
// whose full paths the commands hold, and each version (the original first) with its figures,
// spectrum, command and state.
juce::var pageData (const AuditionOptions& options, const InputSurvey& survey, const Excerpt& excerpt, const std::vector<PageVersion>& pages);
