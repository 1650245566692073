#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// While it lives, the renderers the tests start have FaultShim preloaded, set to this fault (see
// FaultShim.cpp for what each field does). Tests run one at a time in their process, so the
// environment is theirs.
struct FaultSettings
{
    const char* call = "";   // "fsync", "mkdir" or "open"; "" for none
    const char* action = ""; // "fail", "race", "swap" or "signal"
    int nth = 1;
    juce::String path, from;
};

class InjectedFault
{
public:
    explicit InjectedFault (const FaultSettings& fault)
    {
        if (*fault.call == 0)
            return;

        set ("LD_PRELOAD", CORVANE_FAULT_SHIM);
        set ("CORVANE_FAULT_CALL", fault.call);
        set ("CORVANE_FAULT_ACTION", fault.action);
        set ("CORVANE_FAULT_NTH", juce::String (fault.nth));
        set ("CORVANE_FAULT_PATH", fault.path);
        set ("CORVANE_FAULT_FROM", fault.from);

        // An instrumented renderer would refuse a library loaded ahead of its runtime.
        const auto* asanOptions = std::getenv ("ASAN_OPTIONS");
        previousAsanOptions = asanOptions != nullptr ? juce::String (asanOptions) : juce::String();
        hadAsanOptions = asanOptions != nullptr;
        set ("ASAN_OPTIONS", previousAsanOptions + (hadAsanOptions ? ":" : "") + "verify_asan_link_order=0");
    }

    ~InjectedFault()
    {
        for (const auto& name : namesSet)
            ::unsetenv (name.toRawUTF8());

        if (hadAsanOptions)
            ::setenv ("ASAN_OPTIONS", previousAsanOptions.toRawUTF8(), 1);
    }

    InjectedFault (const InjectedFault&) = delete;
    InjectedFault& operator= (const InjectedFault&) = delete;

private:
    void set (const juce::String& name, const juce::String& value)
    {
        ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
        namesSet.add (name);
    }

    juce::StringArray namesSet;
    juce::String previousAsanOptions;
    bool hadAsanOptions = false;
};
