#pragma once

#include <juce_core/juce_core.h>

// What --help shows: the list of commands, or one command's page with only the options it takes.
// --help-all is every page in a row, the text the man page is made from.
struct HelpTopic
{
    juce::String command;       // empty for the list of commands
    bool everyCommand = false;  // --help-all
};

// The topic a command line's --help asks about: the command its first argument names, the
// render when the line is one (files or render options), the list when --help stands alone.
HelpTopic helpTopicOf (const juce::StringArray& arguments);

// The topic of `corvane-render help [COMMAND]`, given what follows "help"; throws UsageError for
// anything but one command's name.
HelpTopic helpCommandTopic (const juce::StringArray& afterHelp);

// parameterLines lists what --set takes; it is added to the pages of the commands that take --set.
juce::String helpText (HelpTopic topic, const juce::String& parameterLines);
