#pragma once

// A one-line progress bar on stderr, drawn only when stderr is a terminal so that logs and
// pipes stay clean. The line is wiped when the bar is destroyed.
class ProgressBar
{
public:
    ProgressBar();
    ~ProgressBar();

    void show (double fraction);

    // Wipes the line, for other output; the next show() draws it again.
    void hide();

private:
    bool enabled;
    int shownPercent = -1;
};
