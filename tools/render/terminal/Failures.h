#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

// The command line itself is wrong: exit code 2.
struct UsageError : std::runtime_error
{
    explicit UsageError (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};

// The command was understood but could not be carried out: exit code 1.
struct RenderFailure : std::runtime_error
{
    explicit RenderFailure (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};
