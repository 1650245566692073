/*
 * Turns changes of the parameters and the A/B slots into undo steps, each a pair of whole
 * snapshots. A gesture, a slot switch or copy, or recordAsOneStep supplies the states before and
 * after to record, whose Step runs at once through apply. Undo and redo use the same apply, and
 * the applying flag keeps the gestures it sends from being recorded in turn.
 */
#include "EditHistory.h"

#include "Parameters.h"

// One step: the whole of the comparison before and after.
class EditHistory::Step final : public juce::UndoableAction
{
public:
    Step (EditHistory& historyToChange, const Snapshot& beforeStep, const Snapshot& afterStep)
        : history (historyToChange), before (beforeStep), after (afterStep)
    {
    }

    bool perform() override { history.apply (after); return true; }
    bool undo() override { history.apply (before); return true; }
    int getSizeInUnits() override { return static_cast<int> (sizeof (*this)); }

private:
    EditHistory& history;
    const Snapshot before, after;
};

EditHistory::EditHistory (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree)
{
    for (const auto* id : parameterIDs)
        parameters.getParameter (*id)->addListener (this);
}

EditHistory::~EditHistory()
{
    // The parameters hold plain pointers to this listener, so the parameter tree must still be
    // alive here.
    for (const auto* id : parameterIDs)
        parameters.getParameter (*id)->removeListener (this);
}

EditHistory::Settings EditHistory::currentSettings() const
{
    Settings settings;

    for (size_t i = 0; i < settings.size(); ++i)
        settings[i] = parameters.getRawParameterValue (*parameterIDs[i])->load();

    return settings;
}

EditHistory::Settings EditHistory::settingsOf (Slot slot) const
{
    if (slot == active)
        return currentSettings();

    // Until the other slot is used, it answers with the live settings rather than the zeros
    // inactiveSettings starts with.
    return inactiveUsed ? inactiveSettings : currentSettings();
}

EditHistory::Snapshot EditHistory::snapshot() const
{
    return { currentSettings(), inactiveSettings, inactiveUsed, active };
}

// Through begin and end of a gesture, so a host recording automation records these moves too.
void EditHistory::apply (const Snapshot& target)
{
    const juce::ScopedValueSetter<bool> ownGestures (applying, true);

    for (size_t i = 0; i < target.live.size(); ++i)
    {
        auto* parameter = parameters.getParameter (*parameterIDs[i]);
        const auto value = parameter->convertTo0to1 (target.live[i]);

        // Parameters already at their target are skipped, so the host gets no gesture for them.
        if (value != parameter->getValue())
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (value);
            parameter->endChangeGesture();
        }
    }

    inactiveSettings = target.inactive;
    inactiveUsed = target.inactiveUsed;
    active = target.active;
}

void EditHistory::record (const Snapshot& before, const Snapshot& after)
{
    if (before == after)
        return;

    undoManager.beginNewTransaction();
    // The undo manager takes ownership of the step and performs it immediately: a finished gesture
    // has already moved its parameters, but a slot switch or copy takes effect only here.
    undoManager.perform (new Step (*this, before, after));
}

void EditHistory::toggleSlot()
{
    const auto before = snapshot();
    // The two slots trade places: with A active at 3 and B stored at 5, B becomes active at 5 and
    // A is stored at 3.
    const auto after = Snapshot { settingsOf (active == Slot::a ? Slot::b : Slot::a), before.live, true,
                                  active == Slot::a ? Slot::b : Slot::a };
    record (before, after);
}

void EditHistory::copy (Slot from)
{
    const auto before = snapshot();
    auto after = before;

    if (from == active)
        after.inactive = before.live;
    else
        after.live = settingsOf (from);

    after.inactiveUsed = true;
    record (before, after);
}

void EditHistory::copyAToB() { copy (Slot::a); }
void EditHistory::copyBToA() { copy (Slot::b); }

bool EditHistory::recordAsOneStep (const std::function<bool()>& change)
{
    const auto before = snapshot();
    bool applied = false;

    {
        // Gestures made by the change itself are ignored while it runs, so they add no steps
        // beside the one recorded below. The change must have moved the parameters by the time it
        // returns.
        const juce::ScopedValueSetter<bool> ownGestures (applying, true);
        applied = change();
    }

    if (applied)
        record (before, snapshot());

    return applied;
}

bool EditHistory::undo() { return undoManager.undo(); }
bool EditHistory::redo() { return undoManager.redo(); }

// Gestures come from the window's controls; the host's automation and its own controls set values
// without one. Only the message thread may touch the undo history, so a gesture begun on another
// thread records nothing.
void EditHistory::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (! juce::MessageManager::existsAndIsCurrentThread() || applying)
        return;

    if (gestureIsStarting)
    {
        // Two overlapping gestures count 1, 2, 1, 0: the snapshot is taken at the first start and
        // the step recorded at the last end. An end arriving at a count of zero is ignored.
        if (gesturesInProgress++ == 0)
        {
            undoManager.beginNewTransaction();
            beforeGesture = snapshot();
        }
    }
    else if (gesturesInProgress > 0 && --gesturesInProgress == 0)
    {
        record (beforeGesture, snapshot());
    }
}
