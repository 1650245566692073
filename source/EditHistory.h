#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

// The window's A/B comparison and its undo history. Steps are recorded only from what the window
// does: a gesture on a control (one drag, one step), a preset, an A/B switch or copy. Host
// automation and host state restores carry no gesture and go unrecorded. Message thread only.
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    enum class Slot { a, b };

    // Every parameter's plain value, in host order.
    using Settings = std::array<float, 7>;

    explicit EditHistory (juce::AudioProcessorValueTreeState&);
    ~EditHistory() override;

    Slot activeSlot() const noexcept { return active; }

    // The other slot's settings take over; a slot never used before starts as a copy of the one
    // in use, so the first switch changes nothing.
    void toggleSlot();
    void copyAToB();
    void copyBToA();

    // Runs a change of the settings (a preset load, say) and records it as one step if it made one.
    // The change answers whether it applied.
    bool recordAsOneStep (const std::function<bool()>& change);

    bool undo();
    bool redo();
    bool canUndo() const { return undoManager.canUndo(); }
    bool canRedo() const { return undoManager.canRedo(); }

    // A change broadcaster: an editor listens to it to enable its buttons.
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    Settings currentSettings() const;
    Settings settingsOf (Slot) const;

private:
    struct Snapshot
    {
        Settings live {};
        Settings inactive {};
        bool inactiveUsed = false;
        Slot active = Slot::a;

        bool operator== (const Snapshot& other) const
        {
            return live == other.live && inactive == other.inactive && inactiveUsed == other.inactiveUsed && active == other.active;
        }
    };

    class Step;

    Snapshot snapshot() const;
    void apply (const Snapshot&);
    void record (const Snapshot& before, const Snapshot& after);
    void copy (Slot from);

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::AudioProcessorValueTreeState& parameters;
    juce::UndoManager undoManager;

    Settings inactiveSettings {};
    bool inactiveUsed = false;
    Slot active = Slot::a;

    // The settings at the start of the gestures in progress; gestures on several controls make one step.
    int gesturesInProgress = 0;
    Snapshot beforeGesture;

    // Set while this class moves the parameters, whose gestures are then its own.
    bool applying = false;

    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};
